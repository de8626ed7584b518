/*
 * Implements the in-memory POP3 reader and SMTP sender that FakeMailClients hands out in place of
 * network clients. A reader works on the FakeMailbox registered under its port and checks that
 * mailbox's fault settings before each command. It also counts sessions and quits there, so the
 * mailbox outlives any one reader. Deletions are only marked during a session and are applied when
 * end() runs on a connected reader. Every sender shares the factory's single FakeOutbox, so
 * accepted messages and the drop counter span all senders.
 */
#include "FakeMailClients.h"

#include "MailError.h"

#include <QDeadlineTimer>
#include <QThread>

namespace mox::test {

namespace {

MailError lost(const QString& where)
{
    return MailError(MailError::Kind::Connection, QStringLiteral("The connection to %1 was lost.").arg(where));
}

class FakeReader : public MailboxReader {
public:
    FakeReader(FakeMailbox* mailbox, QString where, MailSessionHooks hooks)
        : mailbox_(mailbox), where_(std::move(where)), hooks_(std::move(hooks)) {}

    void connect() override
    {
        // A null mailbox means no mailbox was registered for the port, which the client sees as a
        // refused connection.
        if (!mailbox_)
            throw MailError(MailError::Kind::Connection, QStringLiteral("Could not connect to %1.").arg(where_));
        if (mailbox_->refuseLogin)
            throw MailError(MailError::Kind::ServerReply, QStringLiteral("-ERR [AUTH] Authentication failed."));
        ++mailbox_->sessions;
        connected_ = true;
        // Marks left from an earlier session are dropped, so a reconnect after a lost connection
        // deletes nothing the old session marked.
        pending_.clear();
    }
    bool connected() const override { return connected_; }
    int messageCount() override
    {
        require();
        return static_cast<int>(mailbox_->messages.size());
    }
    std::optional<qint64> messageSize(int number) override
    {
        require(number);
        // A size in listedSizes overrides the real one, so LIST can report a size that differs
        // from what RETR returns; numbers are 1-based, hence number - 1.
        return mailbox_->listedSizes.value(number, mailbox_->messages.at(number - 1).size());
    }
    QByteArray header(int number) override
    {
        require(number);
        // dropAt is reset before throwing, so the loss happens once; because end() returns early
        // when not connected, that session's marked deletions are never applied.
        if (mailbox_->dropAt == number) {
            mailbox_->dropAt = 0;
            connected_ = false;
            throw lost(where_);
        }
        if (mailbox_->refuseHeader.contains(number))
            throw MailError(MailError::Kind::ServerReply, QStringLiteral("-ERR TOP %1 refused").arg(number));
        const QByteArray& raw = mailbox_->messages.at(number - 1);
        // The header runs up to the blank line, and left(end + 2) keeps the last CRLF: "A:
        // 1\r\n\r\nbody" has end 4 and gives "A: 1\r\n". Without a blank line the whole message is
        // returned.
        const qsizetype end = raw.indexOf("\r\n\r\n");
        return end < 0 ? raw : raw.left(end + 2);
    }
    QByteArray message(int number) override
    {
        require(number);
        if (mailbox_->stallAt == number) {
            // Like a server that stops answering: only an abort or the idle
            // time-out ends the wait.
            QDeadlineTimer idle(hooks_.timeouts.idle);
            // The abort hook is polled every 5 ms; an empty hook counts as not aborted, so only
            // the idle deadline from hooks_.timeouts.idle ends the wait.
            while (!(hooks_.abort && hooks_.abort())) {
                if (idle.hasExpired()) {
                    connected_ = false;
                    throw MailError(MailError::Kind::Timeout, QStringLiteral("No reply from %1.").arg(where_));
                }
                QThread::msleep(5);
            }
            connected_ = false;
            throw MailError(MailError::Kind::Aborted, QStringLiteral("Aborted."));
        }
        if (mailbox_->refuseMessage.contains(number))
            throw MailError(MailError::Kind::ServerReply, QStringLiteral("-ERR RETR %1 refused").arg(number));
        return mailbox_->messages.at(number - 1);
    }
    void remove(int number) override
    {
        require(number);
        // The message stays listed and retrievable until end() applies the mark.
        pending_.insert(number);
    }
    void end() override
    {
        if (!connected_)
            return;
        connected_ = false;
        ++mailbox_->quits;
        QList<QByteArray> kept;
        // Rebuilds the list in order and moves marked messages to removed, so the next session
        // numbers the kept messages from 1.
        for (int n = 1; n <= mailbox_->messages.size(); ++n)
            (pending_.contains(n) ? mailbox_->removed : kept).append(mailbox_->messages.at(n - 1));
        mailbox_->messages = kept;
        pending_.clear();
    }

private:
    // number 0: no message concerned.
    void require(int number = 0) const
    {
        // Not being connected is a usage error, while an out-of-range number gets the server-style
        // -ERR reply.
        if (!connected_)
            throw MailError(MailError::Kind::Usage, QStringLiteral("Not connected."));
        if (number != 0 && (number < 1 || number > mailbox_->messages.size()))
            throw MailError(MailError::Kind::ServerReply, QStringLiteral("-ERR no such message"));
    }

    FakeMailbox* mailbox_;
    QString where_;
    MailSessionHooks hooks_;
    bool connected_ = false;
    QSet<int> pending_;
};

class FakeSender : public MailSender {
public:
    explicit FakeSender(FakeOutbox& outbox) : outbox_(outbox) {}

    void connect() override
    {
        ++outbox_.sessions;
        connected_ = true;
    }
    bool connected() const override { return connected_; }
    void send(const QString& envelopeFrom, const QStringList& recipients, const QByteArray& rawMessage) override
    {
        if (!connected_)
            throw MailError(MailError::Kind::Usage, QStringLiteral("Not connected."));
        // One refused recipient rejects the whole message before anything is recorded.
        for (const QString& recipient : recipients)
            if (outbox_.refusedRecipients.contains(recipient))
                throw MailError(MailError::Kind::ServerReply,
                                QStringLiteral("550 5.1.1 <%1>: Recipient address rejected").arg(recipient));
        outbox_.sent.append({envelopeFrom, recipients, rawMessage});
        // The message is recorded before this check, so the drop follows acceptance: with
        // dropAfterAccepting 2, the second message stays in sent and the sender then reports
        // itself disconnected.
        if (outbox_.dropAfterAccepting > 0 && outbox_.sent.size() >= outbox_.dropAfterAccepting) {
            outbox_.dropAfterAccepting = 0;
            connected_ = false;
        }
    }
    void end() override { connected_ = false; }

private:
    FakeOutbox& outbox_;
    bool connected_ = false;
};

QString placeOf(const QString& host, int port)
{
    return host.trimmed() + QLatin1Char(':') + QString::number(port);
}

} // namespace

FakeMailbox& FakeMailClients::mailbox(int port)
{
    // operator[] creates the mailbox on first use, so a test can fill it before any reader
    // connects and fetch the same one again.
    std::unique_ptr<FakeMailbox>& slot = mailboxes_[port];
    if (!slot)
        slot = std::make_unique<FakeMailbox>();
    return *slot;
}

std::unique_ptr<MailboxReader> FakeMailClients::mailboxReader(const Pop3Settings& settings, const TlsSettings&,
                                                              const MailSessionHooks& hooks)
{
    // find, unlike operator[], gives an unknown port no mailbox; the reader then gets null and
    // refuses to connect. TLS settings are ignored.
    const auto found = mailboxes_.find(settings.port);
    return std::make_unique<FakeReader>(found == mailboxes_.end() ? nullptr : found->second.get(),
                                        placeOf(settings.host, settings.port), hooks);
}

std::unique_ptr<MailSender> FakeMailClients::mailSender(const SmtpSettings&, const TlsSettings&,
                                                        const MailSessionHooks&)
{
    return std::make_unique<FakeSender>(outbox);
}

} // namespace mox::test
