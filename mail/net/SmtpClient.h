#pragma once
// SMTP client. connect() opens the connection, negotiates TLS, logs in as
// configured and checks the result with a NOOP, so that a wrong password or a
// refused TLS is reported by connect() itself; each send() is then one mail
// transaction on that connection.
#include "MailClient.h"

#include <QByteArray>
#include <QStringList>

namespace mox {

class SmtpClient : public MailClient {
public:
    SmtpClient() : MailClient(QStringLiteral("SMTP")) {}
    ~SmtpClient() { disconnect(); }

    // Takes effect at the next connect(). Host and user name are used without
    // trailing blanks; the TLS settings give the protocol method.
    void configure(const SmtpSettings& settings, const TlsSettings& tls);
    const SmtpSettings& settings() const { return settings_; }

    void connect();
    // Sends one message: the envelope sender (may be empty for a null
    // sender), every recipient, then the raw message (line ends made CRLF).
    // Raises MailError with the server's reply when the server refuses any
    // step; nothing is sent when an address is unusable. Returns once the
    // server has accepted the data: a close after that is no failure.
    void send(const QString& envelopeFrom, const QStringList& recipients, const QByteArray& rawMessage);

private:
    SmtpSettings settings_;
    TlsSettings tls_;
};

// Bare LF and bare CR become CRLF, as SMTP requires.
QByteArray WithCrlfLineEnds(const QByteArray& message);

} // namespace mox
