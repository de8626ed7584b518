/*
 * Builds the data module's dialog callbacks on ShowMessageBox and the application's override
 * cursor. The empty title makes each box carry the application title.
 */
#include "StartupDialogs.h"

#include "MessageBox.h"

#include <QApplication>

namespace mox {

DataModuleDialogs MessageBoxDialogs()
{
    DataModuleDialogs dialogs;
    dialogs.ask = [](const QString& instruction, const QString& content) {
        return ShowMessageBox(QString(), instruction, content, MsgButton::Yes | MsgButton::No, MsgIcon::Question,
                              MsgDefault::First);
    };
    dialogs.inform = [](const QString& instruction, const QString& content) {
        ShowMessageBox(QString(), instruction, content, MsgButton::Ok, MsgIcon::Information, MsgDefault::First);
    };
    // Each busy(true) pushes a wait cursor and each busy(false) pops one, so the calls must come
    // in pairs.
    dialogs.busy = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    return dialogs;
}

} // namespace mox
