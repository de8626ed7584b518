#pragma once
// What the auto-responder editor offers for its list link: the list tables
// of the database, and the columns of the one chosen.
#include <QString>
#include <QStringList>

namespace mox {

class TdmFIB;

// The user tables (no views, no system tables) whose name starts with
// "EML", exactly so (case counts), in name order. Names a statement could
// not safely carry are left out: no list routine would accept them.
QStringList listTableChoices(TdmFIB& dm);

// The stored (not computed) columns of the table in position order; empty
// for an empty or unknown name.
QStringList listTableColumns(TdmFIB& dm, const QString& tableName);

} // namespace mox
