/*
 * Opens the three list windows modally, each on the caller's data module. Only the extraction
 * editor catches database errors: it shows them in a message box and then leaves the caller's
 * delimiter as it was.
 */
#include "ListDesigners.h"

#include "ufrmAlterTable.h"
#include "ufrmCreateTable.h"
#include "ufrmEmailExtract.h"

#include "MessageBox.h"

#include "FbApi.h"

namespace mox {

std::optional<QString> runCreateTableDesigner(TdmFIB& dm, QWidget* parent)
{
    TfrmCreateTable window(dm, parent);
    window.exec();
    return window.createdTable();
}

void runAlterTableDesigner(TdmFIB& dm, QWidget* parent, const QString& tableName)
{
    // A blank or all-blank name opens nothing; the window gets the name without surrounding
    // blanks.
    if (tableName.trimmed().isEmpty())
        return;
    TfrmAlterTable window(dm, tableName.trimmed(), parent);
    window.exec();
}

void runEmailExtractEditor(TdmFIB& dm, QWidget* parent, int responderId, const QString& tableName,
                           QString& delimiter)
{
    try {
        TfrmEmailExtract window(dm, tableName, delimiter, parent);
        window.OpenForResponder(responderId);
        window.exec();
        delimiter = window.delimiter();
    } catch (const DatabaseError& e) {
        ShowMessageBox(QString(), QStringLiteral("ERROR"), e.message(), MsgButton::Ok, MsgIcon::Information,
                       MsgDefault::First);
    }
}

} // namespace mox
