/*
 * Adds the pass lock table and its row to a database made before they existed: a read-only check
 * in the system tables, then table and row each in their own committed transaction, with every
 * failure swallowed.
 */
#include "SchemaUpgrade.h"

#include "Query.h"
#include "SchemaScript.h"
#include "Transaction.h"

namespace mox {

namespace {

bool TableExists(Database& database, const QString& table)
{
    // A separate no-wait transaction, rolled back afterwards, so the check never holds anything
    // open.
    Transaction read(database, TransactionKind::ReadCommittedNoWait);
    read.start();
    Query q(database, read);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"));
    q.setParam(QStringLiteral("NAME"), table);
    q.exec();
    // COUNT(*) always returns one row; a count above 0 means the table name is present in
    // RDB$RELATIONS.
    const bool exists = q.next() && q.field(0).asInteger() > 0;
    q.close();
    read.rollbackQuietly();
    return exists;
}

void ExecuteCommitted(Database& database, const QString& sql)
{
    // Each statement commits on its own, so the table exists before the row insert runs.
    Transaction write(database, TransactionKind::ReadCommittedWait);
    write.start();
    Query::ExecuteImmediate(write, sql);
    write.commit();
}

} // namespace

void AddMissingSchemaObjects(Database& database) noexcept
{
    try {
        if (TableExists(database, QStringLiteral("TBLPASSLOCK")))
            return;
        ExecuteCommitted(database, PassLockTable());
        ExecuteCommitted(database, PassLockRowInsert());
    } catch (const std::exception&) {
        // Made by another process meanwhile, or left for the pass to report.
    }
}

} // namespace mox
