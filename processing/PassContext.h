#pragma once
// What every step of a processing pass shares: the log, the observer, the
// options, the mail sessions' factory, the abort request, the connection and
// the pass's two transactions.
#include "MailAccess.h"
#include "PassLog.h"
#include "PassObserver.h"
#include "ProcessingOptions.h"
#include "TdmFIB.h"
#include "Transaction.h"

#include <QList>

namespace mox {

class PassContext {
public:
    PassContext(TdmFIB& dm, PassObserver& observer, ProcessingOptions options);
    PassContext(const PassContext&) = delete;
    PassContext& operator=(const PassContext&) = delete;

    // One log line (see StatusLine), then the observer is told and may
    // handle pending events.
    void AddStatus(const QString& label, const LogText& text);
    const QList<LogLine>& lines() const { return lines_; }

    PassObserver& observer() const { return observer_; }
    const ProcessingOptions& options() const { return options_; }
    Database& database() const { return dm_.dbFBAuto; }

    // Progress texts become log lines under the client's label, waits keep
    // the observer responsive, an abort request stops the command in
    // progress, and the pass's time-outs apply.
    MailSessionHooks sessionHooks();
    MailClientFactory& mailClients() const { return mailClients_; }

    // Asked for by the window at any moment; looked at between
    // auto-responders and by the mail command in progress.
    void requestAbort() { abortRequested_ = true; }
    bool abortRequested() const { return abortRequested_; }

    // The pause after an auto-responder, spent keeping the observer
    // responsive.
    void pause();

    // Each of the kind whose statements wait for a concurrent writer
    // rather than fail. The auto-responder's own rows (extraction rules,
    // sequence messages):
    Transaction fibTransAR;
    // The list table's checks and datasets:
    Transaction FIBTransEmail;
    // The same kind, for the record of each accepted follow-up.
    Transaction sendRecordTrans;

private:
    TdmFIB& dm_;
    PassObserver& observer_;
    ProcessingOptions options_;
    MailClientFactory& mailClients_;
    QList<LogLine> lines_;
    bool abortRequested_ = false;
};

// Tells the observer that a mailbox or a sending is busy, for as long as the
// guard lives.
class BusyGuard {
public:
    explicit BusyGuard(PassObserver& observer) : observer_(observer) { observer_.busyChanged(true); }
    ~BusyGuard() { observer_.busyChanged(false); }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    PassObserver& observer_;
};

} // namespace mox
