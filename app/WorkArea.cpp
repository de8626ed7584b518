/*
 * Sizes a window to its screen's available geometry inside two guards. One shows a wait cursor and
 * the other suspends repainting, and both are undone on every exit path.
 */
#include "WorkArea.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace mox {

namespace {

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

class FrozenDrawing {
public:
    // wasEnabled_ lets the destructor restore the earlier state, so a window that was already
    // frozen stays frozen.
    explicit FrozenDrawing(QWidget* widget) : widget_(widget), wasEnabled_(widget->updatesEnabled())
    {
        widget_->setUpdatesEnabled(false);
    }
    ~FrozenDrawing() { widget_->setUpdatesEnabled(wasEnabled_); }
    FrozenDrawing(const FrozenDrawing&) = delete;
    FrozenDrawing& operator=(const FrozenDrawing&) = delete;

private:
    QWidget* widget_;
    bool wasEnabled_;
};

} // namespace

void MaximiseToWorkArea(QWidget* window)
{
    if (!window)
        return;
    try {
        BusyCursor busy;
        FrozenDrawing frozen(window);
        QScreen* screen = window->screen();
        // A window not yet on any screen falls back to the primary screen. If there is none, the
        // early return still lets the guards restore the cursor and drawing.
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        window->setGeometry(screen->availableGeometry());
    } catch (...) {
        // Sizing is cosmetic; the window stays as it was.
    }
}

} // namespace mox
