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

// The forms of the two above in the caller's transaction (started when
// needed; left running when it was running). The first index holding the
// column, in index number order, tells whether it is unique.
bool findFieldIndex(Transaction& transaction, const QString& tableName, const QString& fieldName, bool& unique);
int nextIndexId(Transaction& transaction, const QString& tableName);

// One column of a table as the catalogue describes it.
struct CatalogueColumn {
    QString name;
    QString domain;    // the column's source domain, trimmed
    QString fieldType; // "CHAR", "INTEGER", "INT64", "BLOB", "DATE", ...
    int length = 0;    // stored length in bytes
    int precision = 0;
    int scale = 0;     // 0 or negative
};

// The columns of a table in column order; none for an unknown table.
QList<CatalogueColumn> tableColumns(Transaction& transaction, const QString& tableName);

// The stored (not computed) columns of a table, in column order.
QStringList storedColumnNames(Transaction& transaction, const QString& tableName);

// Whether a domain of that name exists. Any error while asking counts as no.
bool domainExists(Transaction& transaction, const QString& domainName);

} // namespace mox
