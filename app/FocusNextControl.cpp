#include "FocusNextControl.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace mox {

namespace {

constexpr int EnterKeyCode = 13;
constexpr int HandledKeyCode = 1;

bool IsEnter(int key)
{
    return key == EnterKeyCode || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Moves the focus as Tab would: a top-level widget handles a Tab press by
// focusing the next control of its tab chain, whatever its focus widget
// would do with a Tab.
void MoveFocusToNextControl(QWidget* window)
{
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &tab);
}

class EnterMovesFocusFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* field = qobject_cast<QWidget*>(watched);
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (!field || keyEvent->modifiers() & ~Qt::KeypadModifier)
            return false;
        int key = keyEvent->key();
        FocusNextControl(field->window(), key);
        return key == HandledKeyCode;
    }
};

} // namespace

void FocusNextControl(QWidget* window, int& key)
{
    if (!IsEnter(key))
        return;
    key = HandledKeyCode;
    if (!window)
        return;
    // Queued, so that it runs after the key handler that called us.
    const QPointer<QWidget> target(window->window());
    QMetaObject::invokeMethod(
        window,
        [target] {
            if (target)
                MoveFocusToNextControl(target);
        },
        Qt::QueuedConnection);
}

void InstallEnterMovesFocus(QWidget* field)
{
    if (field)
        field->installEventFilter(new EnterMovesFocusFilter(field));
}

} // namespace mox
