/*
 * Checks that MaximiseToWorkArea sizes a frameless window to its screen's available geometry,
 * leaves drawing enabled and no override cursor set, and ignores a null window.
 */
#include "WorkArea.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace mox {
namespace {

TEST(WorkArea, CoversTheWorkAreaAndRestoresCursorAndDrawing)
{
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(10, 10, 100, 80);
    MaximiseToWorkArea(&window);
    EXPECT_EQ(window.geometry(), window.screen()->availableGeometry());
    EXPECT_TRUE(window.updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    MaximiseToWorkArea(nullptr); // ignored
}

} // namespace
} // namespace mox
