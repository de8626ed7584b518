/*
 * Every event delivery runs inside a try block, so an exception escaping a handler or slot is
 * shown in an error box and the event loop continues.
 */
#include "ProgramApplication.h"

#include "MessageBox.h"

#include <exception>

namespace mox {

namespace {

void ShowEscapedError(const QString& text)
{
    ShowMessageBox(QString(), QStringLiteral("ERROR"), text, MsgButton::Ok, MsgIcon::Error, MsgDefault::First);
}

} // namespace

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}

QString ProgramApplication::unknownErrorText()
{
    return QStringLiteral("An unexpected error occurred. What was being done was not finished.");
}

bool ProgramApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowEscapedError(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowEscapedError(unknownErrorText());
    }
    // After an exception the event counts as not handled; the loop then goes on with the next
    // event.
    return false;
}

} // namespace mox
