#pragma once
// The send history of one mailing (an auto-responder's message sent to its
// whole list), written so that a mailing interrupted in any way and then
// restarted never sends twice to an address the server may have accepted.
//
// The rows of the next few subscribers are written ahead, together, as
// NotSentYet. Right before its message goes to the server, a row's ID is
// appended to the mailing's in-flight file and synced to disk: one small
// write instead of a database commit per message; the server's answer
// follows it in the file. Results reach the database a few at a time, each
// batch in one short transaction (no uncommitted row is left while window
// events are handled), after which the file is emptied.
//
// The next run of the mailing first settles what the file still names: an
// answered row gets its result, an unanswered one becomes SendNotConfirmed
// (its message may have reached the server, and a restart skips every
// address with a history row). Rows left NotSentYet were never offered to a
// server and are removed.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;

namespace mox {

class Database;
class Query;
class Transaction;

// A row written ahead for a subscriber whose turn has not come.
inline constexpr char NotSentYet[] = "Not sent yet";
// The result of an attempt whose outcome was never learnt: the program
// ended between handing the message to the server and hearing its answer.
inline constexpr char SendNotConfirmed[] = "Sending; not confirmed";

class MailingHistory {
public:
    // inFlightFile: where the IDs of rows offered to a server wait for
    // their results' commit; one file per mailing.
    MailingHistory(Database& db, qint64 responderId, int followUpNo, const QString& inFlightFile);
    ~MailingHistory();
    MailingHistory(const MailingHistory&) = delete;
    MailingHistory& operator=(const MailingHistory&) = delete;

    // Whether the address has a history row of this mailing, whatever its
    // result. Throws DatabaseError.
    bool attempted(const QString& email);

    // Before a run: the rows a stopped run offered to a server become
    // SendNotConfirmed, the in-flight file goes, and the rows it wrote
    // ahead are removed. Throws (DatabaseError, std::runtime_error).
    void recover();

    // NotSentYet rows for these addresses, committed together; returns
    // their IDs in the same order. Throws DatabaseError.
    QStringList queue(const QStringList& emails);
    // The queued row's message is about to reach the server: its ID is in
    // the in-flight file, on disk, when this returns. Throws: the message
    // must then not be sent.
    void begin(const QString& id);
    // The attempt's result ("OK" or the error text, cut to the column),
    // committed with a few others. Never fails: a row that cannot be
    // settled keeps its place in the in-flight file and becomes
    // SendNotConfirmed, which still counts as attempted.
    void settle(const QString& id, const QString& result) noexcept;
    // A whole attempt that never reached a server (an address that is not
    // one), committed. Never fails, like every history write.
    void record(const QString& email, const QString& result) noexcept;
    // Commits every result and empties the in-flight file; after the last
    // send of a run. Never fails.
    void flush() noexcept;
    // Removes this mailing's NotSentYet rows: those queued for subscribers
    // whose turn did not come. Throws DatabaseError.
    void discardUnsent();

private:
    qint64 responderId_;
    int followUpNo_;
    std::unique_ptr<Transaction> read_;
    std::unique_ptr<Transaction> write_;
    std::unique_ptr<Query> lookup_;
    std::unique_ptr<Query> insert_;
    std::unique_ptr<Query> settle_;
    std::unique_ptr<QFile> inFlight_;
    struct Settled {
        QString id;
        QString result;
        QDateTime sentAt;
    };
    QHash<QString, QDateTime> offered_; // begun, not yet settled
    QList<Settled> pending_;            // settled, not yet written

    // Writes the pending results in the running write transaction.
    void writePending();
    // After a commit that included them: the file's rows are settled.
    void pendingCommitted();
    void commitPending();
};

} // namespace mox
