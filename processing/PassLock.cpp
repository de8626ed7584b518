#include "PassLock.h"

#include "Query.h"
#include "SchemaScript.h"

namespace mox {

namespace {

// The engine's codes for a row another transaction holds: lock conflict,
// deadlock, update conflict.
bool IsHeldElsewhere(const DatabaseError& e)
{
    return e.gdsCode() == 335544345L || e.gdsCode() == 335544336L || e.gdsCode() == 335544451L;
}

} // namespace

QString PassAlreadyRunningText()
{
    return QStringLiteral("A processing pass is already running on this database.");
}

PassLock::PassLock(Database& database)
    : database_(database), trans_(database, TransactionKind::ReadCommittedNoWait)
{
}

PassLock::~PassLock()
{
    trans_.rollbackQuietly();
}

bool PassLock::lockRow()
{
    trans_.ensureStarted();
    Query q(database_, trans_);
    q.setSql(QStringLiteral("SELECT ID FROM TBLPASSLOCK WHERE ID = 1 WITH LOCK"));
    q.exec();
    const bool found = q.next();
    q.close();
    return found;
}

bool PassLock::tryAcquire()
{
    if (held_)
        return true;
    try {
        if (!lockRow()) {
            // The row has gone (a hand edit): put it back, then lock it. A
            // pass of another process doing the same at once is no failure.
            trans_.rollbackQuietly();
            try {
                Transaction insert(database_, TransactionKind::ReadCommittedNoWait);
                insert.start();
                Query::ExecuteImmediate(insert, PassLockRowInsert());
                insert.commit();
            } catch (const DatabaseError& e) {
                if (!e.isUniqueViolation() && !IsHeldElsewhere(e))
                    throw;
            }
            if (!lockRow())
                throw DatabaseError("The pass lock row of TBLPASSLOCK cannot be made");
        }
    } catch (const DatabaseError& e) {
        trans_.rollbackQuietly();
        if (IsHeldElsewhere(e))
            return false;
        throw;
    }
    held_ = true;
    return true;
}

} // namespace mox
