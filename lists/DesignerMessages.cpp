/*
 * Wraps the designers' dialogs around the shared message box and runs their work under a wait
 * cursor, turning each caught failure into one error message and a false result.
 */
#include "DesignerMessages.h"

#include "MessageBox.h"
#include "TableDesignStatements.h"

#include "FbApi.h"

#include <QApplication>
#include <QCursor>

namespace mox {

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

bool askDesignerQuestion(const QString& instruction, const QString& content)
{
    // Any result other than No counts as yes, so only an explicit No gives false.
    return ShowMessageBox(QString(), instruction, content, MsgButton::Yes | MsgButton::No, MsgIcon::Question,
                          MsgDefault::No)
        != MsgResult::No;
}

void informDesigner(const QString& content)
{
    ShowMessageBox(QString(), QString(), content, MsgButton::Ok, MsgIcon::Information, MsgDefault::First);
}

bool runDesignStep(const std::function<void()>& step)
{
    QString error;
    {
        // The inner block ends the wait cursor before the error box appears.
        BusyCursor busy;
        try {
            step();
            return true;
        } catch (const TableDesignError& e) {
            error = e.message();
        } catch (const DatabaseError& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    // Two carriage returns separate the heading from the error's own text.
    informDesigner(QStringLiteral("Error creating table \r\r") + error);
    return false;
}

} // namespace mox
