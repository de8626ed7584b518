#pragma once
// What the pass writes once a server has accepted a follow-up: the
// subscriber's row moved on to the next message and the "OK" history row,
// in one transaction, so that an accepted message is recorded completely
// or not at all, with a single durable commit.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace mox {

class Database;
class Transaction;

struct AcceptedSend {
    // The subscriber's row: table, key columns and their values.
    QString table;
    QStringList keyFields;
    QVariantList keyValues;
    // What the row becomes.
    QString fldFollowUp;
    int followUp = 0;
    QString fldFollowUpDate;
    QDate followUpDate;
    // The history row.
    qint64 responderId = 0;
    int sequenceNo = 0;
    QString email;
};

// The update of the row and the insert of the history row, committed
// together. Throws DatabaseError (rolled back) when either is refused.
void RecordAcceptedSend(Database& db, Transaction& t, const AcceptedSend& send);

// The row update alone, its own commit.
void AdvanceSubscriberRow(Database& db, Transaction& t, const AcceptedSend& send);

} // namespace mox
