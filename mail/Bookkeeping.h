#pragma once
// The small database routines shared by the processing pass, the mailings
// and the editors: send history, bounced-address and removal registers,
// bounce phrases, due dates and special-mailing numbers.
// Each runs its own statement in one of the data module's shared
// transactions and ends that transaction before returning.
#include <QDate>
#include <QSet>
#include <QString>

#include <memory>

namespace mox {

class Database;
class Query;
class Transaction;

// Due date of message sequenceNo of the auto-responder, counted from
// baseDate. No such message: today.
QDate GetFollowUpDate(qint64 responderId, int sequenceNo, QDate baseDate, QDate today = QDate::currentDate());

// Records one send attempt ("OK" or the error text). Never fails: a
// database error is rolled back and swallowed.
void AddEmailHistory(qint64 responderId, int sequenceNo, const QString& email, const QString& result);

// The history result of a message the server accepted whose subscriber row
// could not be moved on. The next pass moves the row on instead of sending
// the message again, then settles the result to "OK".
inline constexpr char AcceptedRowNotMovedOn[] = "OK; list row not moved on";

// The addresses whose message sequenceNo of the auto-responder carries that
// result (trimmed).
QSet<QString> AddressesAcceptedWithRowNotMovedOn(qint64 responderId, int sequenceNo);
// Their history rows become plain "OK" once the row has been moved on.
void SettleAcceptedWithRowNotMovedOn(qint64 responderId, int sequenceNo, const QString& email);

// True when a history row exists, whatever its result.
bool IsEmailAlreadySent(qint64 responderId, int sequenceNo, const QString& email);

// Registers a bounced address. Returns "Email added", "No Email address"
// for a blank address, or the database's error text (e.g. the key
// violation of an address registered before); `added` tells whether a row
// was stored.
QString AddBouncedEmail(const QString& email, const QString& bounceId, const QString& bounceResult,
                        bool* added = nullptr);

// True when the address is in the register; an error counts as false.
bool IsEmailBounced(const QString& email);

// The same question asked address after address with one prepared
// statement, in a transaction the caller keeps active (read committed, so
// an address registered meanwhile is seen). An error counts as false.
class BounceLookup {
public:
    BounceLookup(Database& db, Transaction& t);
    ~BounceLookup();
    BounceLookup(const BounceLookup&) = delete;
    BounceLookup& operator=(const BounceLookup&) = delete;

    bool isBounced(const QString& email);

private:
    std::unique_ptr<Query> query_;
};

struct BounceMatch {
    bool found = false;
    QString id;
};
// The phrase contained in the subject, compared without regard to case. An
// empty subject and a blank phrase never match.
BounceMatch FindBounceMessage(const QString& subject);

// Records a removal request. Never fails: errors are swallowed.
void AddRemoval(const QString& email, const QString& responderTitle);

// The next special-mailing number: -1, then one below the lowest.
int GetNextSpecialMailingNo(qint64 responderId);

} // namespace mox
