/*
 * Adapts the POP3 and SMTP clients to the MailboxReader and MailSender interfaces. Each adapter
 * configures its client with the settings and TLS, attaches the session hooks, and then forwards
 * every interface call to one client method. RealMailClients hands out one shared factory that
 * builds these adapters.
 */
#include "MailAccess.h"

#include "Pop3Client.h"
#include "SmtpClient.h"

namespace mox {

namespace {

// An empty progress or abort callback is not set, so the client keeps what it already has. The
// time-outs are applied every time.
void attachHooks(MailClient& client, const MailSessionHooks& hooks)
{
    if (hooks.progress)
        client.setProgressCallback(hooks.progress);
    if (hooks.abort)
        client.setAbortCallback(hooks.abort);
    client.setTimeouts(hooks.timeouts);
}

class Pop3MailboxReader : public MailboxReader {
public:
    Pop3MailboxReader(const Pop3Settings& settings, const TlsSettings& tls, const MailSessionHooks& hooks)
    {
        client_.configure(settings, tls);
        attachHooks(client_, hooks);
    }

    void connect() override { client_.connect(); }
    bool connected() const override { return client_.connected(); }
    int messageCount() override { return client_.messageCount(); }
    std::optional<qint64> messageSize(int number) override { return client_.messageSize(number); }
    QByteArray header(int number) override { return client_.retrieveHeader(number); }
    QByteArray message(int number) override { return client_.retrieve(number); }
    void remove(int number) override { client_.deleteMessage(number); }
    void end() override { client_.disconnect(); }

private:
    Pop3Client client_;
};

class SmtpMailSender : public MailSender {
public:
    SmtpMailSender(const SmtpSettings& settings, const TlsSettings& tls, const MailSessionHooks& hooks)
    {
        client_.configure(settings, tls);
        attachHooks(client_, hooks);
    }

    void connect() override { client_.connect(); }
    bool connected() const override { return client_.connected(); }
    void send(const QString& envelopeFrom, const QStringList& recipients, const QByteArray& rawMessage) override
    {
        client_.send(envelopeFrom, recipients, rawMessage);
    }
    void end() override
    {
        // Any std::exception from disconnect is swallowed so that end() keeps the interface's
        // no-throw rule. A failure at this point cannot undo a message that send() already
        // returned from.
        try {
            client_.disconnect();
        } catch (const std::exception&) {
            // QUIT after an accepted message changes nothing about it.
        }
    }

private:
    SmtpClient client_;
};

// Each call builds a new session that only the caller owns, through the returned unique_ptr.
class RealMailClientFactory : public MailClientFactory {
public:
    std::unique_ptr<MailboxReader> mailboxReader(const Pop3Settings& settings, const TlsSettings& tls,
                                                 const MailSessionHooks& hooks) override
    {
        return std::make_unique<Pop3MailboxReader>(settings, tls, hooks);
    }
    std::unique_ptr<MailSender> mailSender(const SmtpSettings& settings, const TlsSettings& tls,
                                           const MailSessionHooks& hooks) override
    {
        return std::make_unique<SmtpMailSender>(settings, tls, hooks);
    }
};

} // namespace

MailClientFactory& RealMailClients()
{
    // Built on the first call and kept until the program ends, so every caller gets the same
    // factory.
    static RealMailClientFactory factory;
    return factory;
}

} // namespace mox
