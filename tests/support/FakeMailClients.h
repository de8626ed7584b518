#pragma once
// In-process stand-ins for the mail servers: mailboxes holding given raw
// messages and a sender that records what it accepts, made by a factory the
// pass takes instead of the real clients. Each can be told to fail the way
// servers fail: a refused command (the session survives), a lost
// connection, a command that waits until it is aborted, a refused
// recipient, a connection lost right after the server accepted a message.
#include "MailAccess.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <memory>

namespace mox::test {

// One mailbox, as the server keeps it between sessions.
struct FakeMailbox {
    QList<QByteArray> messages;

    // Faults, by message number (1-based) of the session.
    QSet<int> refuseHeader;  // -ERR to TOP
    QSet<int> refuseMessage; // -ERR to RETR
    int dropAt = 0;          // the connection is lost at TOP of this message (once)
    int stallAt = 0;         // RETR of this message waits for an abort (or the idle time-out)
    QMap<int, qint64> listedSizes; // LIST sizes to report instead of the real ones
    bool refuseLogin = false;

    // What happened.
    int sessions = 0;         // connects
    int quits = 0;            // sessions ended normally (deletions applied)
    QList<QByteArray> removed; // messages whose deletion was applied
};

struct SentMessage {
    QString envelopeFrom;
    QStringList recipients;
    QByteArray raw;
};

// The SMTP server every auto-responder's sender reaches.
struct FakeOutbox {
    QSet<QString> refusedRecipients; // 550 for these addresses
    int dropAfterAccepting = 0;      // lose the connection right after accepting this many (counted over all)
    int sessions = 0;
    QList<SentMessage> sent;         // accepted
};

class FakeMailClients : public MailClientFactory {
public:
    // The mailbox a reader with this port in its settings reaches; other
    // ports refuse the connection.
    FakeMailbox& mailbox(int port);
    FakeOutbox outbox;

    std::unique_ptr<MailboxReader> mailboxReader(const Pop3Settings& settings, const TlsSettings& tls,
                                                 const MailSessionHooks& hooks) override;
    std::unique_ptr<MailSender> mailSender(const SmtpSettings& settings, const TlsSettings& tls,
                                           const MailSessionHooks& hooks) override;

private:
    std::map<int, std::unique_ptr<FakeMailbox>> mailboxes_;
};

} // namespace mox::test
