#pragma once
// The list windows the auto-responder editor opens: the list table
// designer, the alteration designer and the field-extraction rules.
#include <QString>

#include <optional>

class QWidget;

namespace mox {

class TdmFIB;

// Opens the list table designer modally. Returns the created table's name
// ("EML" + the typed name) when a table was created; nothing otherwise.
std::optional<QString> runCreateTableDesigner(TdmFIB& dm, QWidget* parent);
// Opens the alteration designer modally on the list table `tableName`.
void runAlterTableDesigner(TdmFIB& dm, QWidget* parent, const QString& tableName);
// Opens the extraction rules of auto-responder `responderId`, whose list
// table is `tableName`, modally. `delimiter` is the responder's field / data
// delimiter (EMAILFLDSEP): shown, edited, and handed back for the caller to
// save with its record.
void runEmailExtractEditor(TdmFIB& dm, QWidget* parent, int responderId, const QString& tableName,
                           QString& delimiter);

} // namespace mox
