#pragma once
// The follow-up phase's work for one auto-responder: every sequence message
// that has fallen due goes to each subscriber concerned, over one SMTP
// connection per message, and the subscriber moves on.
#include "ListTable.h"
#include "OutgoingMessage.h"
#include "PassContext.h"
#include "RowView.h"
#include "MailAccess.h"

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
    // After the server's acceptance: the record, retried once; a record that
    // still fails is logged, and the row is advanced on its own if it can be.
    void recordAccepted(const AcceptedSend& record);
    OutgoingMessage buildMessage(const RowView& message, const RowView& listRow, const QString& address,
                                 const QString& messageId) const;
    void log(const LogText& text) { pass_.AddStatus(QStringLiteral("SMTP"), text); }

    PassContext& pass_;
    const RowView& autoResponder_;
    const ListTable& list_;
    MailSender& sender_;
};

} // namespace mox
