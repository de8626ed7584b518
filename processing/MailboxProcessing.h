#pragma once
// The POP3 phase's work on one mailbox that is open and logged into: every
// message is classified by its subject and handled as a removal, a
// subscription or a bounce report.
#include "PassContext.h"
#include "MailAccess.h"
#include "ResponderRows.h"
#include "RowView.h"
#include "ServerMessage.h"

namespace mox {

class MailboxProcessor {
public:
    // autoResponder: the auto-responder's row (TBLAUTORESPONSE); list: its
    // list table, opened with the columns of rules, its extraction rules.
    MailboxProcessor(PassContext& pass, const RowView& autoResponder, const ListTable& list,
                     const QList<ExtractionRule>& rules, MailboxReader& mailbox);

    // Messages 1 to messageCount. Whatever fails while one message is
    // handled is one ERR line for it, and the message stays on the server;
    // the next message follows. A session lost on a message is opened again
    // once; an abort, or a second loss, leaves (the pass logs it).
    void ProcessMessages(int messageCount);

    // The handlers, each for one message of the open mailbox.
    void ProcessSubscribe(ServerMessage& message);
    void ProcessRemoval(ServerMessage& message);
    void ProcessBounce(ServerMessage& message, const QString& bounceId);

private:
    void processMessage(int number);
    // After a failure on message number: true when the mailbox can go on.
    void recoverSession(int number, int messageCount);
    // False (after an ERR line) when the address is longer than the list's
    // column: such an address is on no list.
    bool fitsListColumn(const QString& column, const QString& address);
    bool isOnList(const QString& address);
    void log(const LogText& text) { pass_.AddStatus(QStringLiteral("POP3"), text); }
    void logError(const QString& text) { pass_.AddStatus(QStringLiteral("ERR"), LogText::Text(text)); }

    PassContext& pass_;
    const RowView& autoResponder_;
    const ListTable& list_;
    const QList<ExtractionRule>& rules_;
    MailboxReader& mailbox_;
    qint64 responderId_;
    bool leaveOnServer_;
    bool reconnected_ = false;
};

} // namespace mox
