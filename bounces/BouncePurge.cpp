/*
 * Supplies the purge's question and result texts, and runs the deletion inside a write scope on
 * the data module's shared write transaction.
 */
#include "BouncePurge.h"

#include "ListTable.h"
#include "SharedTransactions.h"
#include "TdmFIB.h"

namespace mox {

QString PurgeBouncedQuestion()
{
    return QStringLiteral("This will remove bounced emails from the auto responder\rDo you wish to continue");
}

QString PurgeBouncedResult(long long removed)
{
    return QStringLiteral("Total emails removed from list = ") + QString::number(removed);
}

long long DeleteBouncedFromList(TdmFIB& dm, const QString& listTable)
{
    WriteScope scope(dm.TransWrite);
    const ListTable table = ListTable::open(dm.TransWrite, listTable);
    const long long removed = table.deleteBouncedRows(dm.TransWrite);
    // The commit comes only after the count is known; a throw before it leaves the scope
    // uncommitted.
    scope.commit();
    return removed;
}

} // namespace mox
