/*
 * Reads and changes one auto-responder's timed messages, the TBLRESPONDER rows matched by
 * IDRESPONSE with FOLLOWUP zero or above. Reads go through the shared read transaction and deletes
 * through the shared write transaction, each held by a scope object for the length of the call.
 */
#include "FollowUpSequence.h"

#include "Dataset.h"
#include "Query.h"
#include "SharedTransactions.h"
#include "TdmFIB.h"

namespace mox {

void prepareSequence(Dataset& dataset, int responderId)
{
    dataset.setSelectSql(QStringLiteral("SELECT ID, IDRESPONSE, FOLLOWUP, FOLLOWWHEN, TITLE FROM TBLRESPONDER "
                                        "WHERE IDRESPONSE = :ID AND FOLLOWUP >= 0 ORDER BY FOLLOWUP"));
    dataset.setParam(QStringLiteral("ID"), responderId);
}

int nextFollowUpNumber(TdmFIB& dm, int responderId)
{
    ReadScope scope(dm.TransRead);
    Query q(dm.dbFBAuto, dm.TransRead);
    q.setSql(QStringLiteral("SELECT MAX(FOLLOWUP) FROM TBLRESPONDER WHERE IDRESPONSE = :ID AND FOLLOWUP >= 0"));
    q.setParam(QStringLiteral("ID"), responderId);
    q.exec();
    // MAX over no rows gives one NULL row, hence the null check: an empty sequence gives 1, and
    // numbers 0, 2, 5 give 6, gaps not filled.
    return q.next() && !q.field(0).isNull() ? q.field(0).asInteger() + 1 : 1;
}

void deleteFollowUp(TdmFIB& dm, int responderId, int messageId, int followUp)
{
    WriteScope scope(dm.TransWrite);
    Query q(dm.dbFBAuto, dm.TransWrite);
    // Attachments are matched by auto-responder and number, not by message ID, and go first; both
    // deletes share one commit.
    q.setSql(QStringLiteral("DELETE FROM TBLATTACHMENT WHERE IDRESPONSE = :IDRESPONSE AND FOLLOWUP = :FOLLOWUP"));
    q.setParam(QStringLiteral("IDRESPONSE"), responderId);
    q.setParam(QStringLiteral("FOLLOWUP"), followUp);
    q.exec();
    q.setSql(QStringLiteral("DELETE FROM TBLRESPONDER WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), messageId);
    q.exec();
    // Reached only when both deletes ran; an exception from exec() skips the commit.
    scope.commit();
}

} // namespace mox
