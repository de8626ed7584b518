#pragma once
// The follow-up phase's work for one auto-responder: every sequence message
// that has fallen due goes to each subscriber concerned, over one SMTP
// connection per message, and the subscriber moves on.
#include "Bookkeeping.h"
#include "ListTable.h"
#include "MailAccess.h"
#include "MergeFields.h"
#include "OutgoingMessage.h"
#include "PassContext.h"
#include "RowView.h"
#include "SendRecord.h"

#include <optional>

namespace mox {

class Dataset;
struct AcceptedSend;

class FollowUpSender {
public:
    // autoResponder: the auto-responder's row; list: its list table;
    // sender: set up for its server.
    FollowUpSender(PassContext& pass, const RowView& autoResponder, const ListTable& list, MailSender& sender);

    // Sends what is due for the auto-responder with the given ID. A failed
    // send is logged and recorded and the next subscriber follows; a failure
    // to connect or to read the list leaves (the pass logs it).
    void ProcessFollowUps(qint64 responderId);

private:
    void processSequenceMessage(qint64 responderId, const RowView& message);
    void sendTo(Dataset& due, int row, qint64 responderId, const RowView& message);
    // What every message to the subscribers of one sequence message shares,
    // read when the first of them is built and kept until the next one.
    struct SequenceParts {
        TMergeValues mergeValues;
        // Read once; when one cannot be read, they are all left to each
        // message, which then fails as it would have on its own.
        QList<AttachmentFile> attachments;
        QStringList attachmentPaths;
    };
    const SequenceParts& sequenceParts(const RowView& message);
    // The due date after followUp, looked up once for each value.
    QDate nextDueDate(qint64 responderId, int followUp, QDate today);
    // After the server's acceptance: the record, retried once; a record that
    // still fails is logged, and the row is advanced on its own if it can be.
    void recordAccepted(const AcceptedSend& record);
    // A message the server accepted on an earlier pass, whose row could not
    // be moved on then: the row is moved on, nothing is sent.
    void moveOnAfterEarlierAcceptance(const AcceptedSend& record);
    OutgoingMessage buildMessage(const RowView& message, const RowView& listRow, const QString& address,
                                 const QString& messageId);
    void log(const LogText& text) { pass_.AddStatus(QStringLiteral("SMTP"), text); }

    PassContext& pass_;
    const RowView& autoResponder_;
    const ListTable& list_;
    MailSender& sender_;
    std::optional<SequenceParts> sequenceParts_;
    // Addresses of the sequence message in hand whose earlier acceptance is
    // still to be carried into their rows.
    QSet<QString> acceptedRowNotMovedOn_;
    struct DueDate {
        int followUp;
        QDate today;
        QDate date;
    };
    std::optional<DueDate> nextDueDate_;
    // Kept across the loop, so that no statement is prepared per message.
    BounceLookup bounces_;
    SendRecorder recorder_;
};

} // namespace mox
