#include "FollowUpSending.h"

#include "Attachments.h"
#include "Bookkeeping.h"
#include "Dataset.h"
#include "MergeRows.h"
#include "ResponderRows.h"
#include "SharedTransactions.h"

#include <QDate>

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

QString DueRowsSql(const QString& tableName, const QString& fldFollowUp, const QString& fldFollowUpDate,
                   const QString& fldEmail)
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2 and %3 <= :%3 ORDER BY %4")
        .arg(tableName, fldFollowUp, fldFollowUpDate, fldEmail);
}

FollowUpSender::FollowUpSender(PassContext& pass, const RowView& autoResponder, MailSender& sender)
    : pass_(pass),
      autoResponder_(autoResponder),
      sender_(sender),
      tableName_(autoResponder.text(QStringLiteral("TBLNAME"))),
      fldEmail_(autoResponder.text(QStringLiteral("FLDEMAIL"))),
      fldFollowUp_(autoResponder.text(QStringLiteral("FLDFOLLOWUP"))),
      fldFollowUpDate_(autoResponder.text(QStringLiteral("FLDFOLLOWUPDATE")))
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
    ReadScope scope(pass_.FIBTransEmail);
    Dataset due(pass_.database(), pass_.FIBTransEmail);
    PrepareListDataset(due, tableName_, DueRowsSql(tableName_, fldFollowUp_, fldFollowUpDate_, fldEmail_));
    // Without a key a sent message could not be recorded in the row, and the
    // subscriber would get it again on every pass.
    if (due.keyFields().isEmpty())
        throw DatabaseError(QStringLiteral("The list table %1 has no primary key, so sent messages cannot be recorded; "
                                           "nothing is sent")
                                .arg(tableName_)
                                .toStdString());
    due.setParam(fldFollowUp_, message.integer(QStringLiteral("FOLLOWUP")) - 1);
    due.setParam(fldFollowUpDate_, QDate::currentDate());
    due.open();
    due.fetchAll();
    log(LogText::Markup(QStringLiteral("Emails to process: %1 on ").arg(due.rowCount()))
        + LogText::Text(message.text(QStringLiteral("TITLE"))));
    for (int row = 0; row < due.rowCount(); ++row)
        sendTo(due, row, responderId, message);
}

void FollowUpSender::sendTo(Dataset& due, int row, qint64 responderId, const RowView& message)
{
    const QString address = due.value(row, fldEmail_).toString().trimmed();
    if (IsEmailBounced(address)) {
        log(LogText("Email previously bounced ") + LogText::Text(address) + LogText(" email will not be sent"));
        return;
    }
    const qint64 messageResponderId = message.value(QStringLiteral("IDRESPONSE")).toLongLong();
    const int sequenceNo = message.integer(QStringLiteral("FOLLOWUP"));
    auto recordFailure = [&](const QString& error) {
        log(LogText("ERROR: ") + LogText::Text(error));
        AddEmailHistory(messageResponderId, sequenceNo, address, error);
    };

    std::optional<OutgoingMessage> outgoing;
    try {
        outgoing.emplace(buildMessage(message, RowView::fromDataset(due, row), address));
    } catch (const MessageError& e) {
        // An address or a text that cannot go out stops this subscriber only.
        recordFailure(QString::fromUtf8(e.what()));
        return;
    }

    SessionEnd sessionEnd(sender_);
    sender_.connect();
    try {
        sender_.send(outgoing->envelopeFrom(), outgoing->recipients(), outgoing->serialise());
        log(LogText("Email sent to ") + LogText::Text(address));
        due.edit(row);
        const int sent = due.value(row, fldFollowUp_).toInt() + 1;
        due.setFieldValue(fldFollowUp_, sent);
        due.setFieldValue(fldFollowUpDate_, GetFollowUpDate(responderId, sent + 1, QDate::currentDate()));
        due.post();
        AddEmailHistory(messageResponderId, sequenceNo, address, QStringLiteral("OK"));
    } catch (const std::exception& e) {
        due.cancel();
        recordFailure(QString::fromUtf8(e.what()));
    }
}

OutgoingMessage FollowUpSender::buildMessage(const RowView& message, const RowView& listRow,
                                             const QString& address) const
{
    OutgoingMessageFields fields;
    fields.fromEmail = autoResponder_.text(QStringLiteral("FROMEMAIL"));
    fields.fromName = autoResponder_.text(QStringLiteral("FROMNAME"));
    fields.recipient = address;
    fields.returnPath = address;
    fields.destEmail = address;
    fields.subject = message.text(QStringLiteral("SUBJECT"));
    const QString html = message.value(QStringLiteral("TXTHTML")).toString();
    if (!html.trimmed().isEmpty())
        fields.html = MergeFields(autoResponder_, message, listRow, true, html);
    const QString plain = message.value(QStringLiteral("TXTPLAIN")).toString();
    if (!plain.trimmed().isEmpty())
        fields.plain = MergeFields(autoResponder_, message, listRow, false, plain);
    AddAttachments(message.value(QStringLiteral("IDRESPONSE")).toLongLong(), message.integer(QStringLiteral("FOLLOWUP")),
                   fields.attachmentPaths);
    return OutgoingMessage(fields);
}

} // namespace mox
