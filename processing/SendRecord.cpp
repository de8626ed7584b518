#include "SendRecord.h"

#include "Query.h"
#include "RecordId.h"
#include "SharedTransactions.h"

#include <QDateTime>

namespace mox {

namespace {

void updateRow(Database& db, Transaction& t, const AcceptedSend& send)
{
    QStringList conditions;
    for (const QString& key : send.keyFields)
        conditions << QStringLiteral("%1 = :K_%1").arg(key);
    Query q(db, t);
    q.setSql(QStringLiteral("UPDATE %1 SET %2 = :FOLLOWUPVALUE, %3 = :FOLLOWUPDATEVALUE WHERE %4")
                 .arg(send.table, send.fldFollowUp, send.fldFollowUpDate, conditions.join(QStringLiteral(" AND "))));
    q.setParam(QStringLiteral("FOLLOWUPVALUE"), send.followUp);
    q.setParam(QStringLiteral("FOLLOWUPDATEVALUE"), send.followUpDate);
    for (qsizetype i = 0; i < send.keyFields.size(); ++i)
        q.setParam(QStringLiteral("K_") + send.keyFields.at(i), send.keyValues.value(i));
    q.exec();
}

void insertHistory(Database& db, Transaction& t, const AcceptedSend& send)
{
    Query q(db, t);
    q.setSql(QStringLiteral("INSERT INTO TBLEMAILHISTORY (ID, EMAIL, DATESENT, RESPONSEID, FOLLOWUP, SENDRESULT) "
                            "VALUES (:ID, :EMAIL, :DATESENT, :RESPONSEID, :FOLLOWUP, 'OK')"));
    q.setParam(QStringLiteral("ID"), NewRecordId());
    q.setParam(QStringLiteral("EMAIL"), send.email.left(80));
    q.setParam(QStringLiteral("DATESENT"), QDateTime::currentDateTime());
    q.setParam(QStringLiteral("RESPONSEID"), send.responderId);
    q.setParam(QStringLiteral("FOLLOWUP"), send.sequenceNo);
    q.exec();
}

} // namespace

void RecordAcceptedSend(Database& db, Transaction& t, const AcceptedSend& send)
{
    WriteScope scope(t);
    updateRow(db, t, send);
    insertHistory(db, t, send);
    scope.commit();
}

void AdvanceSubscriberRow(Database& db, Transaction& t, const AcceptedSend& send)
{
    WriteScope scope(t);
    updateRow(db, t, send);
    scope.commit();
}

} // namespace mox
