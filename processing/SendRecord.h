#pragma once
// What the pass writes once a server has accepted a follow-up: the
// subscriber's row moved on to the next message and the "OK" history row,
// in one transaction, so that an accepted message is recorded completely
// or not at all, with a single durable commit.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace mox {

class Database;
class Query;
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

// Records accepted sends one after another in t, each in a commit of its
// own; the statements are prepared once and kept across the commits, since
// a pass records every message of a sequence the same way.
class SendRecorder {
public:
    SendRecorder(Database& db, Transaction& t);
    ~SendRecorder();
    SendRecorder(const SendRecorder&) = delete;
    SendRecorder& operator=(const SendRecorder&) = delete;

    // The update of the row and the insert of the history row, committed
    // together. Throws DatabaseError (rolled back) when either is refused.
    void record(const AcceptedSend& send);
    // The row update alone, its own commit.
    void advanceRow(const AcceptedSend& send);

private:
    void updateRow(const AcceptedSend& send);
    void insertHistory(const AcceptedSend& send);

    Transaction& t_;
    std::unique_ptr<Query> update_;
    std::unique_ptr<Query> insert_;
};

} // namespace mox
