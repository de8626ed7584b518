/*
 * configure() stores trimmed settings, connect() builds the endpoint and forces the login with a
 * NOOP, and send() checks the envelope, rewrites line ends and hands one transaction to the
 * transport. A bad address fails before any command is run.
 */
#include "SmtpClient.h"

#include "ClientSettings.h"

#include <QSysInfo>

#include <cctype>

namespace mox {
namespace {

// Password logins are limited to LOGIN and PLAIN, while the SASL set adds the challenge mechanisms
// ahead of them.
constexpr char PasswordMechanisms[] = "AUTH=LOGIN;AUTH=PLAIN";
constexpr char SaslMechanisms[] = "AUTH=DIGEST-MD5;AUTH=CRAM-MD5;AUTH=LOGIN;AUTH=PLAIN";

// libcurl says EHLO with the URL's path: this machine's name, reduced to the
// characters a domain may have.
QByteArray EhloName()
{
    QByteArray name;
    // Every character other than letters, digits, hyphen and dot is dropped, so "my_box" gives
    // "mybox". A name with nothing left falls back to localhost.
    for (char c : QSysInfo::machineHostName().toLatin1())
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')
            name += c;
    return name.isEmpty() ? QByteArray("localhost") : name;
}

// An envelope address as libcurl is to send it, or an error: the address
// goes into a command line, so anything that could end or extend that line
// is refused.
QByteArray EnvelopeAddress(const QString& given, const char* role)
{
    QString address = given.trimmed();
    // Only one enclosing pair of angle brackets is removed.
    if (address.startsWith(QLatin1Char('<')) && address.endsWith(QLatin1Char('>')))
        address = address.mid(1, address.size() - 2);
    // Control characters, blanks, DEL and any remaining angle bracket are refused, while non-ASCII
    // characters pass as UTF-8. An empty sender passes as the null sender.
    for (QChar c : address)
        if (c.unicode() < 0x21 || c.unicode() == 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>'))
            throw MailError(MailError::Kind::Usage,
                            QStringLiteral("The %1 address \"%2\" is not a valid e-mail address.")
                                .arg(QString::fromLatin1(role), given.simplified()));
    return address.toUtf8();
}

} // namespace

QByteArray WithCrlfLineEnds(const QByteArray& message)
{
    QByteArray result;
    // The extra room reserved is about one byte in 32, for CR bytes added to LF-only text.
    result.reserve(message.size() + message.size() / 32);
    for (qsizetype i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (c == '\r') {
            result += "\r\n";
            // A CR LF pair is copied once and not doubled, so "a\r\nb" stays as it is, while
            // "a\rb" and "a\nb" both become "a\r\nb".
            if (i + 1 < message.size() && message[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            result += "\r\n";
        } else {
            result += c;
        }
    }
    return result;
}

void SmtpClient::configure(const SmtpSettings& settings, const TlsSettings& tls)
{
    settings_ = settings;
    settings_.host = WithoutTrailingBlanks(settings.host);
    settings_.userName = WithoutTrailingBlanks(settings.userName);
    tls_ = tls;
}

void SmtpClient::connect()
{
    disconnect();
    loginUnencrypted_ = false;
    // Without authentication the user name may be empty, and no credentials are given to the
    // endpoint.
    const bool authenticate = settings_.authType != SmtpAuthType::None;
    if (authenticate && settings_.userName.isEmpty())
        throw MailError(MailError::Kind::Usage, QStringLiteral("No user name is set for the SMTP account."));
    if (authenticate)
        requireSingleLine(settings_.userName, settings_.password);

    MailEndpoint endpoint;
    endpoint.protocol = MailProtocol::Smtp;
    endpoint.host = settings_.host;
    endpoint.port = settings_.port;
    endpoint.tlsUse = settings_.tlsUse;
    endpoint.sslMethod = tls_.method;
    endpoint.urlPath = "/" + EhloName();
    if (authenticate) {
        endpoint.userName = settings_.userName;
        endpoint.password = settings_.password;
        endpoint.loginOptions = settings_.authType == SmtpAuthType::Sasl ? QByteArray(SaslMechanisms)
                                                                         : QByteArray(PasswordMechanisms);
        endpoint.loginMethod = settings_.authType == SmtpAuthType::Sasl
            ? QStringLiteral("SASL CRAM-MD5, DIGEST-MD5, LOGIN or PLAIN")
            : QStringLiteral("AUTH LOGIN or PLAIN");
    }
    transport_.report(QStringLiteral("Resolving hostname %1.").arg(settings_.host.trimmed()));
    transport_.open(endpoint);
    if (authenticate)
        transport_.reportOnLogin(QStringLiteral("Authenticating as %1.").arg(settings_.userName));
    // The NOOP is the first command, so connection, TLS and login failures are raised here rather
    // than by the first send().
    MailCommand noop; // connects, negotiates TLS and logs in
    noop.request = "NOOP";
    transport_.run(noop);
    // Without a login no secret went out; the mail itself is not the matter.
    if (authenticate)
        noteLoginSecurity(settings_.tlsUse, settings_.host);
}

void SmtpClient::send(const QString& envelopeFrom, const QStringList& recipients, const QByteArray& rawMessage)
{
    requireConnected();
    if (recipients.isEmpty())
        throw MailError(MailError::Kind::Usage, QStringLiteral("The message has no recipient."));
    MailCommand mail;
    mail.mailFrom = EnvelopeAddress(envelopeFrom, "sender");
    for (const QString& recipient : recipients) {
        const QByteArray address = EnvelopeAddress(recipient, "recipient");
        // Only recipients must be non-empty; the sender may be empty.
        if (address.isEmpty())
            throw MailError(MailError::Kind::Usage, QStringLiteral("A recipient address is empty."));
        mail.recipients << address;
    }
    const QByteArray data = WithCrlfLineEnds(rawMessage);
    // The transport holds only a pointer to data, which lives until this call returns.
    mail.upload = &data;
    transport_.report(QStringLiteral("Sending message to %1 recipient(s).").arg(recipients.size()));
    transport_.run(mail);
    transport_.report(QStringLiteral("Message sent."));
}

} // namespace mox
