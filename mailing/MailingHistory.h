#pragma once
// The send history of one mailing (an auto-responder's message sent to its
// whole list), written so that a mailing interrupted in any way and then
// restarted never sends twice to an address the server may have accepted:
// each attempt's history row is committed before the message goes to the
// server, holding SendNotConfirmed, and is given its result afterwards. A
// restart skips every address with a history row, so a row left behind by
// a mailing that died during a send keeps that address from a second copy.
#include <QString>

#include <memory>

namespace mox {

class Database;
class Query;
class Transaction;

// The result of an attempt whose outcome was never learnt: the program
// ended between handing the message to the server and hearing its answer.
inline constexpr char SendNotConfirmed[] = "Sending; not confirmed";

class MailingHistory {
public:
    MailingHistory(Database& db, qint64 responderId, int followUpNo);
    ~MailingHistory();
    MailingHistory(const MailingHistory&) = delete;
    MailingHistory& operator=(const MailingHistory&) = delete;

    // Whether the address has a history row of this mailing, whatever its
    // result. Throws DatabaseError.
    bool attempted(const QString& email);
    // The row of an attempt about to reach the server, committed; returns
    // its ID. Throws DatabaseError: the message must then not be sent.
    QString begin(const QString& email);
    // The attempt's result ("OK" or the error text, cut to the column).
    // Never fails: a row that cannot be settled keeps SendNotConfirmed,
    // which still counts as attempted.
    void settle(const QString& id, const QString& result) noexcept;
    // A whole attempt that never reached the server (an address that is
    // not one). Never fails, like every history write.
    void record(const QString& email, const QString& result) noexcept;

private:
    qint64 responderId_;
    int followUpNo_;
    std::unique_ptr<Transaction> read_;
    std::unique_ptr<Transaction> write_;
    std::unique_ptr<Query> lookup_;
    std::unique_ptr<Query> insert_;
    std::unique_ptr<Query> update_;
};

} // namespace mox
