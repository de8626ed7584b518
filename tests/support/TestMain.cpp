// Common main of the test programs. Windows are tested headless: without a
// display the offscreen platform is chosen before the application object
// exists, so that test discovery at build time works too.
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef MOX_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv)
{
#ifdef MOX_TEST_GUI
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setApplicationName(QStringLiteral("Mox Auto Responder"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
