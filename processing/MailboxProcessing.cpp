#include "MailboxProcessing.h"

#include "BounceLine.h"
#include "Bookkeeping.h"
#include "Dataset.h"
#include "MailError.h"
#include "MessageRules.h"
#include "SharedTransactions.h"

#include <QDate>

namespace mox {

namespace {

const QString KeptOnServer = QStringLiteral(" - the message stays on the server and is processed again on the next check");

// Larger messages are not fetched: they fail as one message.
constexpr qint64 MaxMessageBytes = qint64(64) * 1024 * 1024;
// The bounce phrase lookup binds the subject as VARCHAR(32000).
constexpr qsizetype MaxBounceSubject = 8000;

} // namespace

MailboxProcessor::MailboxProcessor(PassContext& pass, const RowView& autoResponder, const ListTable& list,
                                   const QList<ExtractionRule>& rules, MailboxReader& mailbox)
    : pass_(pass),
      autoResponder_(autoResponder),
      list_(list),
      rules_(rules),
      mailbox_(mailbox),
      responderId_(autoResponder.value(QStringLiteral("ID")).toLongLong()),
      leaveOnServer_(autoResponder.integer(QStringLiteral("POP3MSG")) != 0)
{
}

void MailboxProcessor::ProcessMessages(int messageCount)
{
    // One message that cannot be handled must never hold up the rest of
    // the mailbox, on this check or any later one.
    for (int n = 1; n <= messageCount; ++n) {
        try {
            processMessage(n);
        } catch (const std::exception& e) {
            // An abort ends the mailbox's work as a lost connection does.
            if (pass_.abortRequested())
                throw;
            const QString what = dynamic_cast<const MessageError*>(&e) ? QStringLiteral("Message %1 is not readable as mail: %2")
                                                                       : QStringLiteral("Message %1 could not be processed: %2");
            logError(what.arg(n).arg(QString::fromUtf8(e.what())) + KeptOnServer);
            recoverSession(n, messageCount);
        }
    }
}

void MailboxProcessor::recoverSession(int number, int messageCount)
{
    if (mailbox_.connected() || number >= messageCount)
        return;
    // Nothing was deleted in the lost session, so the numbers still hold;
    // what it had handled is handled again next time, harmlessly.
    if (reconnected_)
        throw MailError(MailError::Kind::Connection,
                        QStringLiteral("The connection was lost a second time; the remaining messages wait for the "
                                       "next check"));
    reconnected_ = true;
    mailbox_.connect();
    log(LogText("Connected again; going on with message ") + LogText::Markup(QString::number(number + 1)));
}

bool MailboxProcessor::fitsListColumn(const QString& column, const QString& address)
{
    const int width = list_.width(column);
    return width == 0 || address.size() <= width;
}

bool MailboxProcessor::isOnList(const QString& address)
{
    Dataset rows(pass_.database(), pass_.FIBTransEmail);
    list_.prepareRowsOfSubscriber(rows, address.trimmed());
    rows.open(1);
    return rows.rowCount() > 0;
}

void MailboxProcessor::processMessage(int number)
{
    if (const std::optional<qint64> size = mailbox_.messageSize(number); size && *size > MaxMessageBytes)
        throw MessageError(QStringLiteral("the message is larger than %1 MiB (%2 bytes)")
                               .arg(MaxMessageBytes / (1024 * 1024))
                               .arg(*size)
                               .toStdString());
    const IncomingMessage header(mailbox_.header(number));
    const QString subject = header.subject();
    log(LogText::Markup(QStringLiteral("<b>Subject: ")) + LogText::Text(subject) + LogText::Markup(QStringLiteral("</b>")));

    ServerMessage message(mailbox_, number, leaveOnServer_);
    // "unsubscribe" contains "subscribe": the removal is tested first, and a
    // removal request is never also taken for a subscription.
    if (SubjectContainsRule(subject, autoResponder_.text(QStringLiteral("USUBRULE"))))
        ProcessRemoval(message);
    else if (SubjectContainsRule(subject, autoResponder_.text(QStringLiteral("SUBRULE"))))
        ProcessSubscribe(message);

    const BounceMatch bounce = FindBounceMessage(subject.left(MaxBounceSubject));
    if (bounce.found && !message.deleted())
        ProcessBounce(message, bounce.id);
}

void MailboxProcessor::ProcessSubscribe(ServerMessage& message)
{
    const IncomingMessage& mail = message.full();
    const QString sender = mail.senderAddress();
    log(LogText("Processing Message from ") + LogText::Text(sender));
    if (sender.trimmed().isEmpty()) {
        logError(QStringLiteral("The message has no sender address, so nobody can be subscribed") + KeptOnServer);
        return;
    }
    const ListColumns& columns = list_.columns();
    const QString& fldEmail = columns.email;
    if (!fitsListColumn(fldEmail, sender)) {
        logError(QStringLiteral("The sender address is longer than the list's %1 column, so it cannot be subscribed")
                     .arg(fldEmail)
                 + KeptOnServer);
        return;
    }

    ReadScope scope(pass_.FIBTransEmail);
    // A request handled in a session that ended without QUIT comes again;
    // without a unique index nothing else would stop a second row.
    if (isOnList(sender)) {
        logError(QStringLiteral("%1 is already on the list; the request has been answered before").arg(sender.trimmed()));
        message.finish();
        return;
    }
    Dataset list(pass_.database(), pass_.FIBTransEmail);
    list_.prepareForAppending(list);
    list.open();

    try {
        list.append();
        list.setFieldValue(list_.keyField(), ListTable::newRowId());
        list.setFieldValue(columns.status, 0);
        list.setFieldValue(columns.followUp, 0);
        list.setFieldValue(fldEmail, sender);
        const QString separator = autoResponder_.text(QStringLiteral("EMAILFLDSEP"));
        for (const ExtractionRule& rule : rules_)
            if (std::optional<QVariant> value = ExtractRuleValue(rule.emailTxt, separator, mail)) {
                // A text longer than its column is cut to fit: the rest of
                // the request can still be stored.
                if (value->typeId() == QMetaType::QString)
                    value = list_.clipped(rule.fieldName, value->toString());
                list.setFieldValue(rule.fieldName, *value);
            }
        const int nextMessage = list.fieldValue(columns.followUp).toInt() + 1;
        list.setFieldValue(columns.followUpDate,
                           GetFollowUpDate(responderId_, nextMessage, QDate::currentDate()));
        list.post();
        message.finish();
        pass_.observer().personHandled(PassOutcome::Subscribed);
    } catch (const DatabaseError& e) {
        list.cancel();
        if (e.isUniqueViolation()) {
            // Already subscribed: the request has been answered before.
            logError(e.message());
            message.finish();
        } else {
            // Not stored: keep the request until the cause is mended.
            logError(e.message() + KeptOnServer);
        }
    }
}

void MailboxProcessor::ProcessRemoval(ServerMessage& message)
{
    const IncomingMessage& mail = message.full();
    const QString sender = mail.senderAddress();
    log(LogText("Processing Removal from list Message from ") + LogText::Text(sender));
    if (!fitsListColumn(QStringLiteral("EMAIL"), sender)) {
        // Longer than any address the list can hold: nobody to remove.
        log(LogText("The address is not on the list"));
        message.finish();
        return;
    }

    ReadScope scope(pass_.FIBTransEmail);
    Dataset list(pass_.database(), pass_.FIBTransEmail);
    list_.prepareRowsOfAddress(list, sender);
    list.open();
    list.fetchAll();
    // Someone who was not on the list has not been removed.
    const bool wasOnList = list.rowCount() > 0;
    try {
        // Every row of the address: someone who asked to be removed must
        // receive nothing more.
        while (list.rowCount() > 0)
            list.deleteRow(0);
    } catch (const DatabaseError& e) {
        logError(e.message() + KeptOnServer);
        return;
    }
    AddRemoval(sender, autoResponder_.text(QStringLiteral("TITLE")));
    message.finish();
    if (wasOnList)
        pass_.observer().personHandled(PassOutcome::Removed);
}

void MailboxProcessor::ProcessBounce(ServerMessage& message, const QString& bounceId)
{
    const IncomingMessage& mail = message.full();
    log(LogText("Processing Bounce Message from ") + LogText::Text(mail.senderAddress()));
    // The quoted header block of a delivery report sits in one of its
    // parts: the text outside parts is searched first, then every part.
    const QString tag = AsciiUpper(QString::fromLatin1(DestEmailTag));
    for (const QString& line : mail.bounceSearchLines()) {
        if (!AsciiUpper(line).contains(tag))
            continue;
        const QString address = GetDestEmailFromLine(line);
        log(LogText("Adding Bounced Email ") + LogText::Text(address));
        bool added = false;
        log(LogText::Text(AddBouncedEmail(address, bounceId, line, &added)));
        if (added)
            pass_.observer().personHandled(PassOutcome::Bounced);
    }
    message.finish();
}

} // namespace mox
