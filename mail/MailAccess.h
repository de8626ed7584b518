#pragma once
// The pass and the mailings reach mail servers only through these two small
// interfaces, made by a factory: the real one adapts the POP3 and SMTP
// clients, and tests hand in fakes that hold messages in memory. A reader
// or sender is one session: connect, work, end.
#include "MailTransport.h"
#include "MailTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace mox {

// One mailbox session. Failures raise MailError; after one, connected()
// tells whether the session survived it (a refused command) or not (a
// broken connection, a time-out, an abort). Deletions are applied only by
// end() on a live session.
class MailboxReader {
public:
    virtual ~MailboxReader() = default;

    virtual void connect() = 0;
    virtual bool connected() const = 0;
    virtual int messageCount() = 0;
    // The size the server lists for message n; nothing when it cannot tell.
    virtual std::optional<qint64> messageSize(int number) = 0;
    virtual QByteArray header(int number) = 0;  // the raw header lines
    virtual QByteArray message(int number) = 0; // the raw message
    virtual void remove(int number) = 0;        // applied by end()
    // Ends the session; safe in every state.
    virtual void end() = 0;
};

// One sending session. send() returning is the server's acceptance of the
// message; whatever fails after that (end() included) does not undo it.
class MailSender {
public:
    virtual ~MailSender() = default;

    virtual void connect() = 0;
    virtual bool connected() const = 0;
    virtual void send(const QString& envelopeFrom, const QStringList& recipients, const QByteArray& rawMessage) = 0;
    // Ends the session; never throws.
    virtual void end() = 0;
};

// What the caller attaches to every session: its progress lines, its abort
// request and its time-outs.
struct MailSessionHooks {
    ProgressCallback progress;
    AbortCallback abort;
    MailTimeouts timeouts;
};

class MailClientFactory {
public:
    virtual ~MailClientFactory() = default;

    virtual std::unique_ptr<MailboxReader> mailboxReader(const Pop3Settings& settings, const TlsSettings& tls,
                                                         const MailSessionHooks& hooks) = 0;
    virtual std::unique_ptr<MailSender> mailSender(const SmtpSettings& settings, const TlsSettings& tls,
                                                   const MailSessionHooks& hooks) = 0;
};

// The factory of the real POP3 and SMTP clients; lives as long as the program.
MailClientFactory& RealMailClients();

} // namespace mox
