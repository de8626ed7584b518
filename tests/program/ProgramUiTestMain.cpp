// Main of the program's window-level tests: the application object is the
// program's own, so that its last-resort handler is the one under test.
// Offscreen without a display.
#include "ProgramApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    mox::ProgramApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Mox Auto Responder"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
