#pragma once
// What the engine's catalogue says about a table: its key, its indexes, and
// which list table an auto-responder names. The routines without a
// transaction run in the data module's shared read transaction; ListTable
// uses the forms that take the caller's transaction.
#include <QString>
#include <QStringList>

namespace mox {

class Transaction;

// TBLNAME of the auto-responder without blanks at either end.
QString GetResponderTableName(qint64 responderId);

// The key columns of a table, read from its first index, joined by ";".
QString GetTablePrimaryKey(const QString& tableName);
QStringList tablePrimaryKey(Transaction& transaction, const QString& tableName);

// True when an index covers the column; unique tells whether it is unique.
bool FindFieldIndex(const QString& tableName, const QString& fieldName, bool& unique);

// The highest index number of the table plus one; 1 without indexes.
int GetNextIndexId(const QString& tableName);

} // namespace mox
