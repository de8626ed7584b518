/*
 * Writes accepted sends through two Query objects kept for the recorder's lifetime. record()
 * updates the subscriber's row and inserts a history row inside one WriteScope, while advanceRow()
 * does only the update. The update text is rebuilt from each send but replaces the prepared
 * statement only when it differs, so repeated sends to the same table reuse it.
 */
#include "SendRecord.h"

#include "Query.h"
#include "RecordId.h"
#include "SharedTransactions.h"

#include <QDateTime>

namespace mox {

namespace {

// One equality per key column, bound as :K_<column>; for example, keys ID and EMAIL on LIST1 give
// "UPDATE LIST1 SET ... WHERE ID = :K_ID AND EMAIL = :K_EMAIL".
QString updateSql(const AcceptedSend& send)
{
    QStringList conditions;
    for (const QString& key : send.keyFields)
        conditions << QStringLiteral("%1 = :K_%1").arg(key);
    return QStringLiteral("UPDATE %1 SET %2 = :FOLLOWUPVALUE, %3 = :FOLLOWUPDATEVALUE WHERE %4")
        .arg(send.table, send.fldFollowUp, send.fldFollowUpDate, conditions.join(QStringLiteral(" AND ")));
}

const QString InsertHistorySql = QStringLiteral(
    "INSERT INTO TBLEMAILHISTORY (ID, EMAIL, DATESENT, RESPONSEID, FOLLOWUP, SENDRESULT) "
    "VALUES (:ID, :EMAIL, :DATESENT, :RESPONSEID, :FOLLOWUP, 'OK')");

// Replacing the text drops the prepared statement, so only a new text does.
void useSql(Query& q, const QString& sql)
{
    if (q.sql() != sql)
        q.setSql(sql);
}

} // namespace

SendRecorder::SendRecorder(Database& db, Transaction& t)
    : t_(t), update_(std::make_unique<Query>(db, t)), insert_(std::make_unique<Query>(db, t))
{
}

SendRecorder::~SendRecorder() = default;

void SendRecorder::record(const AcceptedSend& send)
{
    // commit() is reached only when both statements have run without throwing.
    WriteScope scope(t_);
    updateRow(send);
    insertHistory(send);
    scope.commit();
}

void SendRecorder::advanceRow(const AcceptedSend& send)
{
    WriteScope scope(t_);
    updateRow(send);
    scope.commit();
}

void SendRecorder::updateRow(const AcceptedSend& send)
{
    Query& q = *update_;
    useSql(q, updateSql(send));
    q.setParam(QStringLiteral("FOLLOWUPVALUE"), send.followUp);
    q.setParam(QStringLiteral("FOLLOWUPDATEVALUE"), send.followUpDate);
    for (qsizetype i = 0; i < send.keyFields.size(); ++i)
        q.setParam(QStringLiteral("K_") + send.keyFields.at(i), send.keyValues.value(i));
    q.exec();
}

void SendRecorder::insertHistory(const AcceptedSend& send)
{
    Query& q = *insert_;
    useSql(q, InsertHistorySql);
    q.setParam(QStringLiteral("ID"), NewRecordId());
    // Only the first 80 characters of the address are stored.
    q.setParam(QStringLiteral("EMAIL"), send.email.left(80));
    q.setParam(QStringLiteral("DATESENT"), QDateTime::currentDateTime());
    q.setParam(QStringLiteral("RESPONSEID"), send.responderId);
    q.setParam(QStringLiteral("FOLLOWUP"), send.sequenceNo);
    q.exec();
}

} // namespace mox
