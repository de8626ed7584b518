#pragma once
// The POP3 phase's work on one mailbox that is open and logged into: every
// message is classified by its subject and handled as a removal, a
// subscription or a bounce report.
#include "PassContext.h"
#include "MailAccess.h"
#include "RowView.h"
#include "ServerMessage.h"

namespace mox {

class MailboxProcessor {
public:
    // autoResponder: the auto-responder's row (TBLAUTORESPONSE).
    MailboxProcessor(PassContext& pass, const RowView& autoResponder, MailboxReader& mailbox);

    // Messages 1 to messageCount. A mail or database error leaves (the pass
    // logs it and ends this mailbox's work); a message that cannot be read
    // as mail is logged and left on the server.
    void ProcessMessages(int messageCount);

    // The handlers, each for one message of the open mailbox.
    void ProcessSubscribe(ServerMessage& message);
    void ProcessRemoval(ServerMessage& message);
    void ProcessBounce(ServerMessage& message, const QString& bounceId);

private:
    void processMessage(int number);
    void log(const LogText& text) { pass_.AddStatus(QStringLiteral("POP3"), text); }
    void logError(const QString& text) { pass_.AddStatus(QStringLiteral("ERR"), LogText::Text(text)); }

    PassContext& pass_;
    const RowView& autoResponder_;
    MailboxReader& mailbox_;
    qint64 responderId_;
    QString tableName_;
    bool leaveOnServer_;
};

} // namespace mox
