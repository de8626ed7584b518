#include "FollowUpSending.h"

#include "Attachments.h"
#include "Bookkeeping.h"
#include "Dataset.h"
#include "MergeRows.h"
#include "ResponderRows.h"
#include "SendRecord.h"
#include "SharedTransactions.h"

#include <QDate>
#include <QFileInfo>

namespace mox {

namespace {

// Ends the sending session on every way out of a send.
class SessionEnd {
public:
    explicit SessionEnd(MailSender& sender) : sender_(sender) {}
    ~SessionEnd() { sender_.end(); }
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

private:
    MailSender& sender_;
};

} // namespace

FollowUpSender::FollowUpSender(PassContext& pass, const RowView& autoResponder, const ListTable& list,
                               MailSender& sender)
    : pass_(pass),
      autoResponder_(autoResponder),
      list_(list),
      sender_(sender),
      bounces_(pass.database(), pass.FIBTransEmail),
      recorder_(pass.database(), pass.sendRecordTrans)
{
}

void FollowUpSender::ProcessFollowUps(qint64 responderId)
{
    BusyGuard busy(pass_.observer());
    const QList<RowView> messages = LoadSequenceMessages(pass_.database(), pass_.fibTransAR, responderId);
    for (const RowView& message : messages)
        processSequenceMessage(responderId, message);
}

void FollowUpSender::processSequenceMessage(qint64 responderId, const RowView& message)
{
    sequenceParts_.reset();
    acceptedRowNotMovedOn_ = AddressesAcceptedWithRowNotMovedOn(message.value(QStringLiteral("IDRESPONSE")).toLongLong(),
                                                                message.integer(QStringLiteral("FOLLOWUP")));
    ReadScope scope(pass_.FIBTransEmail);
    Dataset due(pass_.database(), pass_.FIBTransEmail);
    list_.prepareDueRows(due, message.integer(QStringLiteral("FOLLOWUP")) - 1, QDate::currentDate());
    due.open();
    due.fetchAll();
    log(LogText::Markup(QStringLiteral("Emails to process: %1 on ").arg(due.rowCount()))
        + LogText::Text(message.text(QStringLiteral("TITLE"))));
    for (int row = 0; row < due.rowCount(); ++row)
        sendTo(due, row, responderId, message);
}

void FollowUpSender::sendTo(Dataset& due, int row, qint64 responderId, const RowView& message)
{
    const ListColumns& columns = list_.columns();
    const QString address = due.value(row, columns.email).toString().trimmed();
    // The bounce register is read in the due rows' transaction, which stays
    // active over the loop.
    if (bounces_.isBounced(address)) {
        log(LogText("Email previously bounced ") + LogText::Text(address) + LogText(" email will not be sent"));
        return;
    }
    const qint64 messageResponderId = message.value(QStringLiteral("IDRESPONSE")).toLongLong();
    const int sequenceNo = message.integer(QStringLiteral("FOLLOWUP"));
    auto recordFailure = [&](const QString& error) {
        log(LogText("ERROR: ") + LogText::Text(error));
        AddEmailHistory(messageResponderId, sequenceNo, address, error);
    };

    // Everything the record needs is ready before the send, so that nothing
    // but the record follows the server's acceptance.
    AcceptedSend record;
    record.table = list_.name();
    record.keyFields = due.keyFields();
    for (const QString& key : record.keyFields)
        record.keyValues << due.value(row, key);
    record.fldFollowUp = columns.followUp;
    record.followUp = due.value(row, columns.followUp).toInt() + 1;
    record.fldFollowUpDate = columns.followUpDate;
    const QDate today = QDate::currentDate();
    record.followUpDate = nextDueDate(responderId, record.followUp + 1, today);
    record.responderId = messageResponderId;
    record.sequenceNo = sequenceNo;
    record.email = address;

    // Accepted by the server on an earlier pass whose row could not be moved
    // on: the row is moved on now, and the message never goes out twice.
    if (acceptedRowNotMovedOn_.contains(address)) {
        moveOnAfterEarlierAcceptance(record);
        return;
    }

    std::optional<OutgoingMessage> outgoing;
    try {
        QStringList rowId;
        for (const QVariant& value : record.keyValues)
            rowId << value.toString();
        outgoing.emplace(buildMessage(message, RowView::fromDataset(due, row), address,
                                      FollowUpMessageId(responderId, sequenceNo, rowId.join(QLatin1Char(';')), today,
                                                        autoResponder_.text(QStringLiteral("FROMEMAIL")))));
    } catch (const MessageError& e) {
        // An address or a text that cannot go out stops this subscriber only.
        recordFailure(QString::fromUtf8(e.what()));
        return;
    }

    SessionEnd sessionEnd(sender_);
    sender_.connect();
    try {
        sender_.send(outgoing->envelopeFrom(), outgoing->recipients(), outgoing->serialise());
    } catch (const std::exception& e) {
        // An abort ends the auto-responder's sending, like a lost connection.
        if (pass_.abortRequested())
            throw;
        recordFailure(QString::fromUtf8(e.what()));
        return;
    }
    // Accepted: from here on the message counts as sent, whatever happens
    // to the connection.
    recordAccepted(record);
    log(LogText("Email sent to ") + LogText::Text(address));
}

void FollowUpSender::recordAccepted(const AcceptedSend& record)
{
    QString error;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            recorder_.record(record);
            return;
        } catch (const DatabaseError& e) {
            error = e.message();
        }
    }
    pass_.AddStatus(QStringLiteral("ERR"), LogText("The message to ") + LogText::Text(record.email)
                                               + LogText(" was accepted by the server, but could not be recorded: ")
                                               + LogText::Text(error));
    // Whatever can still be recorded of it is: above all the row, so that
    // the subscriber is not sent the same message again; failing that, a
    // history result the next pass knows, so that it moves the row on
    // instead of sending.
    QString result = QStringLiteral("OK");
    try {
        recorder_.advanceRow(record);
    } catch (const DatabaseError&) {
        result = QString::fromLatin1(AcceptedRowNotMovedOn);
    }
    AddEmailHistory(record.responderId, record.sequenceNo, record.email, result);
}

void FollowUpSender::moveOnAfterEarlierAcceptance(const AcceptedSend& record)
{
    try {
        recorder_.advanceRow(record);
        SettleAcceptedWithRowNotMovedOn(record.responderId, record.sequenceNo, record.email);
        log(LogText("Email already accepted for ") + LogText::Text(record.email)
            + LogText(" on an earlier check; its list row is moved on now"));
    } catch (const DatabaseError& e) {
        pass_.AddStatus(QStringLiteral("ERR"), LogText("The message to ") + LogText::Text(record.email)
                                                   + LogText(" was accepted on an earlier check and is not sent again, "
                                                             "but its list row still cannot be moved on: ")
                                                   + LogText::Text(e.message()));
    }
}

const FollowUpSender::SequenceParts& FollowUpSender::sequenceParts(const RowView& message)
{
    if (!sequenceParts_) {
        SequenceParts parts;
        parts.mergeValues = SequenceMergeValues(autoResponder_, message);
        AddAttachments(message.value(QStringLiteral("IDRESPONSE")).toLongLong(),
                       message.integer(QStringLiteral("FOLLOWUP")), parts.attachmentPaths);
        try {
            for (const QString& path : parts.attachmentPaths)
                parts.attachments.append(ReadAttachmentFile(QFileInfo(path)));
            parts.attachmentPaths.clear();
        } catch (const MessageError&) {
            parts.attachments.clear();
        }
        sequenceParts_ = std::move(parts);
    }
    return *sequenceParts_;
}

QDate FollowUpSender::nextDueDate(qint64 responderId, int followUp, QDate today)
{
    if (!nextDueDate_ || nextDueDate_->followUp != followUp || nextDueDate_->today != today)
        nextDueDate_ = DueDate{followUp, today, GetFollowUpDate(responderId, followUp, today)};
    return nextDueDate_->date;
}

OutgoingMessage FollowUpSender::buildMessage(const RowView& message, const RowView& listRow, const QString& address,
                                             const QString& messageId)
{
    const SequenceParts& parts = sequenceParts(message);
    OutgoingMessageFields fields = MergedMessageFields(autoResponder_, message, parts.mergeValues, listRow, address);
    fields.messageId = messageId;
    fields.attachmentPaths = parts.attachmentPaths;
    fields.attachments = parts.attachments;
    return OutgoingMessage(fields);
}

} // namespace mox
