#include "ListDesigners.h"

// Placeholders until the designers are part of the program.
namespace mox {

std::optional<QString> runCreateTableDesigner(TdmFIB&, QWidget*) { return std::nullopt; }
void runAlterTableDesigner(TdmFIB&, QWidget*, const QString&) {}
void runEmailExtractEditor(TdmFIB&, QWidget*, int, const QString&, QString&) {}

} // namespace mox
