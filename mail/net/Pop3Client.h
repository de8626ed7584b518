#pragma once
// POP3 client for one mailbox. Every command of a session runs on the one
// connection that connect() opens: message numbers stay valid and the
// deletions are applied by the server when disconnect() ends the session
// with QUIT. A connection that breaks is never silently reopened, and a
// dropped connection deletes nothing.
//
// What a failure does to the session:
// - A clean refusal of one message's command (LIST n, TOP, RETR, DELE: one
//   complete "-ERR" line, nothing after it) raises MailError (ServerReply,
//   the server's text) and keeps the session: the caller can go on with the
//   next message. A message over the cap by its LIST size is refused the
//   same way, before RETR.
// - Anything else (a refused login or STAT, a transfer cut off, stalled,
//   over its cap or its deadline, a malformed reply, an abort) raises
//   MailError and leaves the client disconnected (connected() false).
#include "MailClient.h"

#include <QByteArray>
#include <QSet>

namespace mox {

class Pop3Client : public MailClient {
public:
    Pop3Client() : MailClient(QStringLiteral("POP3")) {}
    ~Pop3Client() { disconnect(); }

    // Takes effect at the next connect(). Host and user name are used without
    // trailing blanks; the TLS settings give the protocol method.
    void configure(const Pop3Settings& settings, const TlsSettings& tls);
    const Pop3Settings& settings() const { return settings_; }

    // Opens the connection (TLS as configured), reads the greeting and logs
    // in. Raises MailError with the server's reply when the login is refused.
    void connect();
    int messageCount();                    // STAT
    qint64 messageSize(int number);        // LIST n: the size in octets
    QByteArray retrieveHeader(int number); // TOP n 0: the raw header lines
    // RETR n: the raw message. A message that LIST says is over the message
    // cap is refused before RETR (MailError TooLarge, still connected).
    QByteArray retrieve(int number);
    void deleteMessage(int number);        // DELE n: applied at QUIT
    // A message marked for deletion in this session is refused by the
    // server: asking for it again is refused here instead (MailError,
    // nothing sent, still connected).

    // Caps on what one command may bring: the header of TOP and the whole
    // message of RETR. More fails that command with MailError TooLarge and
    // ends the session, since the rest of the transfer is left unread; the
    // LIST size check in retrieve() avoids that for honest servers.
    static constexpr qsizetype DefaultHeaderLimit = qsizetype(1) << 20;  // 1 MiB
    static constexpr qsizetype DefaultMessageLimit = qsizetype(64) << 20; // 64 MiB
    void setSizeLimits(qsizetype headerLimit, qsizetype messageLimit)
    {
        headerLimit_ = headerLimit;
        messageLimit_ = messageLimit;
    }

private:
    void requireMessageNumber(int number) const;
    void requireNotDeleted(int number) const;
    qint64 numberInReply(qsizetype place, const char* what) const;
    // "VERB n" (plus suffix) for one message, its number checked first.
    MailCommand messageCommand(const char* verb, int number, const char* suffix = "") const;

    Pop3Settings settings_;
    TlsSettings tls_;
    QSet<int> deleted_; // in this session
    qsizetype headerLimit_ = DefaultHeaderLimit;
    qsizetype messageLimit_ = DefaultMessageLimit;
};

} // namespace mox
