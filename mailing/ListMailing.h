#pragma once
// Sending one message of an auto-responder, once, to every subscriber of its
// list: the engine of the send window. Subscribers are handled strictly one
// after another, each over an SMTP connection of its own; bounced addresses
// are skipped, and on a restart so is every address this message has a
// history row for. Every step is a log line; the run ends with the finish
// line and the log file "Logs/Sendlog_<yyyymmddhhnnss>.txt".
//
// An abort request starts no further subscriber: the one in hand is
// finished and recorded. Each attempt is recorded on disk before the
// message reaches the server (MailingHistory), so a mailing that stops in
// any way, the program's end included, and is restarted never sends a
// second copy to anyone.
#include "ListTable.h"
#include "MailingObserver.h"
#include "PassLog.h"
#include "ProcessingOptions.h"
#include "RowView.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace mox {

class Dataset;
class TdmFIB;
class Transaction;

struct MailingTarget {
    qint64 responderId = 0;
    int followUpNo = 0;
    // A restart: addresses with any history row of this message are skipped.
    bool skipAlreadySent = false;
};

struct MailingResult {
    QList<LogLine> lines;
    // False when the auto-responder has no SMTP server: nothing was tried,
    // and neither the finish line nor the log file was written.
    bool finished = false;
    QString logFile;      // the file written; empty when writing failed
    QString logFileError; // why it could not be written
    int sent = 0;         // accepted by the server
    int failed = 0;       // refused, or no valid address
};

class ListMailing {
public:
    ListMailing(TdmFIB& dm, MailingObserver& observer, ProcessingOptions options = {});
    ~ListMailing();
    ListMailing(const ListMailing&) = delete;
    ListMailing& operator=(const ListMailing&) = delete;

    // Reads the auto-responder and the message. Throws when either cannot
    // be read or does not exist.
    void Open(const MailingTarget& target);
    // Opens the list (checked through ListTable) and returns its number of
    // rows, bounced and already-sent addresses included. Throws
    // ListTableError or DatabaseError.
    int OpenList();
    int listCount() const;

    // One run over the list, from its first row; the log file goes under
    // programFolder. Needs OpenList().
    MailingResult Run(const QString& programFolder);

    // No further subscriber is started; the one in hand is finished.
    void RequestAbort() { abortRequested_ = true; }
    bool AbortRequested() const { return abortRequested_; }
    bool running() const { return running_; }

private:
    class RunState;

    TdmFIB& dm_;
    MailingObserver& observer_;
    ProcessingOptions options_;
    MailingTarget target_;
    std::optional<RowView> autoResponder_;
    std::optional<RowView> message_;
    std::unique_ptr<Transaction> listTransaction_;
    std::unique_ptr<Dataset> list_;
    std::optional<ListTable> table_;
    bool abortRequested_ = false;
    bool running_ = false;
};

} // namespace mox
