/*
 * Runs a pass over the loaded auto-responders under the database-wide pass lock: every POP3 phase
 * first, then every follow-up phase, each opening with the item's current row and a heading. A
 * failure within one item becomes an ERR line and the pass moves on to the next item. The observer
 * hears of titles, states and busy mailboxes, and each phase whose host is not blank ends with the
 * pause.
 */
#include "ProcessingPass.h"

#include "ClientSetup.h"
#include "DataModuleAccess.h"
#include "FollowUpSending.h"
#include "MailboxProcessing.h"
#include "PassLock.h"
#include "ResponderRows.h"

namespace mox {

namespace {

// Error texts (the server's or the database's own words) are passed on.
LogText ErrorText(const std::exception& e)
{
    return LogText::Text(QString::fromUtf8(e.what()));
}

// A list table that does not check out: its sentence, and what the phase
// leaves undone because of it.
void logListTableError(PassContext& pass, const ListTableError& e, const char* consequence)
{
    // The table's own message is escaped; the consequence follows it as the pass's own words.
    pass.AddStatus(QStringLiteral("ERR"), LogText::Text(e.message()) + LogText(consequence));
}

LogText Bold(const char* before, const QString& title)
{
    // Only the title is escaped, so a title cannot close or add tags around itself.
    return LogText(before) + LogText("<b>") + LogText::Text(title) + LogText("</b>");
}

} // namespace

ProcessingPass::ProcessingPass(PassObserver& observer, ProcessingOptions options)
    : ProcessingPass(RequireDataModule(), observer, options)
{
}

ProcessingPass::ProcessingPass(TdmFIB& dm, PassObserver& observer, ProcessingOptions options)
    : observer_(observer), pass_(dm, observer, options)
{
}

void ProcessingPass::LoadAutoResponders()
{
    // Cleared first, so a failed reload leaves an empty list rather than the previous one, and an
    // earlier error does not linger.
    items_.clear();
    loadError_.reset();
    try {
        items_ = LoadAutoResponderItems(pass_.database(), pass_.fibTransAR);
    } catch (const std::exception& e) {
        loadError_ = ErrorText(e);
    }
}

void ProcessingPass::ProcessAutoResponders()
{
    // Called before the lock is tried, so the observer can already keep the pass for an abort.
    observer_.passStarted(*this);
    // Held until the FINISH line: no other pass on this database, in this
    // process or another, reads a mailbox or sends meanwhile.
    PassLock lock(pass_.database());
    bool mayRun = false;
    try {
        mayRun = lock.tryAcquire();
        if (!mayRun) {
            alreadyRunning_ = true;
            pass_.AddStatus(QStringLiteral("PASS"), LogText::Markup(PassAlreadyRunningText()));
        }
    } catch (const std::exception& e) {
        // A database error while trying the lock leaves mayRun false: nothing runs, yet the FINISH
        // line still follows.
        pass_.AddStatus(QStringLiteral("ERR"), ErrorText(e) + LogText(" No mailbox is read and nothing is sent."));
    }
    if (mayRun)
        processAll();
    pass_.AddStatus(QString(), LogText());
    pass_.AddStatus(QStringLiteral("FINISH"), "Operation Completed");
}

void ProcessingPass::processAll()
{
    // The load error is shown only in a pass that holds the lock; with an empty list both loops
    // then do nothing.
    if (loadError_)
        pass_.AddStatus(QStringLiteral("ERR"), *loadError_);
    // An abort is looked at only between items; once it is set, neither loop starts another item.
    for (int item = 0; item < items_.size() && !pass_.abortRequested(); ++item)
        pop3Phase(item);
    for (int item = 0; item < items_.size() && !pass_.abortRequested(); ++item)
        followUpPhase(item);
}

std::optional<RowView> ProcessingPass::startItem(int item, const char* heading)
{
    const AutoResponderItem& current = items_.at(item);
    // The title is told before the row is read, so it changes even for an item whose row has gone.
    observer_.titleChanged(current.title);
    std::optional<RowView> row;
    try {
        row = ReadAutoResponderRow(pass_.database(), pass_.fibTransAR, current.id);
    } catch (const std::exception& e) {
        pass_.AddStatus(QStringLiteral("ERR"), ErrorText(e));
        return std::nullopt;
    }
    // A row deleted since loading is skipped without a line.
    if (!row)
        return std::nullopt;
    pass_.AddStatus(QString(), LogText());
    pass_.AddStatus(QStringLiteral("AR"), Bold(heading, current.title));
    setState(item, AutoResponderState::InProgress);
    return row;
}

void ProcessingPass::setState(int item, AutoResponderState state)
{
    observer_.stateChanged(item, state);
    observer_.keepResponsive();
}

void ProcessingPass::pop3Phase(int item)
{
    const std::optional<RowView> row = startItem(item, "Auto responder ");
    if (!row)
        return;

    pass_.AddStatus(QStringLiteral("POP3"), "Setting POP3 connection details");
    std::unique_ptr<MailboxReader> mailbox;
    try {
        Pop3Settings settings;
        TlsSettings tls;
        SetupPop3Client(*row, settings, tls);
        // A blank host returns from inside the try, before the pause, so a skipped mailbox costs
        // no wait; the POP3 phase never sets Done, which is left to the follow-up phase.
        if (settings.host.trimmed().isEmpty()) {
            pass_.AddStatus(QStringLiteral("POP3"), "No POP3 settings for Auto-Responder - skiping");
            return;
        }
        // Checked before the mailbox is opened: requests that could not be
        // stored stay on the server until the table is mended.
        const ResponderList list = openResponderList(pass_.fibTransAR, pass_.FIBTransEmail, *row);
        mailbox = pass_.mailClients().mailboxReader(settings, tls, pass_.sessionHooks());
        // Busy from just before connecting until the try block is left, normally or by an
        // exception.
        BusyGuard busy(observer_);
        mailbox->connect();
        const int count = mailbox->messageCount();
        pass_.AddStatus(QStringLiteral("POP3"), LogText::Markup(QStringLiteral("Messages on server %1").arg(count)));
        if (count > 0)
            MailboxProcessor(pass_, *row, list.table, list.rules, *mailbox).ProcessMessages(count);
        // QUIT: only now does the server carry out the deletions.
        mailbox->end();
    } catch (const ListTableError& e) {
        logListTableError(pass_, e, " The mailbox is not read; its messages stay on the server.");
    } catch (const std::exception& e) {
        pass_.AddStatus(QStringLiteral("ERR"), ErrorText(e));
    }
    // Reached after a failure as well, so an opened session is ended whichever way the try block
    // was left.
    if (mailbox)
        mailbox->end();
    pass_.pause();
}

void ProcessingPass::followUpPhase(int item)
{
    const std::optional<RowView> row = startItem(item, "Processing Follow-ups ");
    if (!row)
        return;

    pass_.AddStatus(QStringLiteral("SMTP"), "Setting SMTP connection details");
    std::unique_ptr<MailSender> sender;
    // Starts true, so a failure while reading the SMTP settings still leads to the pause.
    bool usable = true;
    try {
        SmtpSettings settings;
        TlsSettings tls;
        SetupSmtpClient(*row, settings, tls);
        usable = !settings.host.trimmed().isEmpty();
        if (usable) {
            const ResponderList list = openResponderList(pass_.fibTransAR, pass_.FIBTransEmail, *row);
            sender = pass_.mailClients().mailSender(settings, tls, pass_.sessionHooks());
            FollowUpSender(pass_, *row, list.table, *sender).ProcessFollowUps(items_.at(item).id);
        } else {
            pass_.AddStatus(QStringLiteral("SMTP"), "No SMTP settings for Auto-Responder - skiping");
        }
    } catch (const ListTableError& e) {
        logListTableError(pass_, e, " Nothing is sent.");
    } catch (const std::exception& e) {
        pass_.AddStatus(QStringLiteral("ERR"), ErrorText(e));
    }
    if (sender)
        sender->end();
    // Done also when skipped: nothing of this auto-responder is left to do.
    setState(item, AutoResponderState::Done);
    // A skipped item gets no pause, as in the POP3 phase.
    if (usable)
        pass_.pause();
}

} // namespace mox
