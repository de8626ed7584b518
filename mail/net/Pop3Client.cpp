#include "Pop3Client.h"

#include "ClientSettings.h"

#include <limits>

namespace mox {
namespace {

// Any SASL mechanism libcurl can do with a user name and password, strongest
// first as libcurl ranks them; naming them keeps libcurl from falling back to
// APOP or plain USER/PASS when the server offers no SASL.
constexpr char SaslMechanisms[] = "AUTH=DIGEST-MD5;AUTH=CRAM-MD5;AUTH=LOGIN;AUTH=PLAIN";

QString AuthName(Pop3AuthType type)
{
    switch (type) {
    case Pop3AuthType::Apop: return QStringLiteral("APOP");
    case Pop3AuthType::Sasl: return QStringLiteral("SASL CRAM-MD5, DIGEST-MD5, LOGIN or PLAIN");
    case Pop3AuthType::UserPass: break;
    }
    return QStringLiteral("user name and password");
}

} // namespace

void Pop3Client::configure(const Pop3Settings& settings, const TlsSettings& tls)
{
    settings_ = settings;
    settings_.host = WithoutTrailingBlanks(settings.host);
    settings_.userName = WithoutTrailingBlanks(settings.userName);
    tls_ = tls;
}

void Pop3Client::connect()
{
    disconnect();
    deleted_.clear();
    loginUnencrypted_ = false;
    if (settings_.userName.isEmpty())
        throw MailError(MailError::Kind::Usage, QStringLiteral("No user name is set for the POP3 account."));
    requireSingleLine(settings_.userName, settings_.password);

    MailEndpoint endpoint;
    endpoint.protocol = MailProtocol::Pop3;
    endpoint.host = settings_.host;
    endpoint.port = settings_.port;
    endpoint.tlsUse = settings_.tlsUse;
    endpoint.sslMethod = tls_.method;
    endpoint.ownCommands = true;
    // libcurl logs in by itself with APOP and SASL; plain USER/PASS it only
    // does as a fall-back, so those two commands are sent as commands of
    // their own before anything else.
    const bool userPass = settings_.authType == Pop3AuthType::UserPass;
    if (!userPass) {
        endpoint.userName = settings_.userName;
        endpoint.password = settings_.password;
        endpoint.loginOptions = settings_.authType == Pop3AuthType::Apop ? QByteArray("AUTH=+APOP")
                                                                          : QByteArray(SaslMechanisms);
        endpoint.loginMethod = AuthName(settings_.authType);
    }
    transport_.report(QStringLiteral("Resolving hostname %1.").arg(settings_.host.trimmed()));
    transport_.open(endpoint);
    transport_.reportOnLogin(QStringLiteral("Authenticating as %1 (%2).")
                                 .arg(settings_.userName, AuthName(settings_.authType)));
    if (userPass) {
        MailCommand user;
        user.request = "USER " + settings_.userName.toUtf8();
        transport_.run(user);
        noteLoginSecurity(settings_.tlsUse, settings_.host); // before the password goes out
        MailCommand pass;
        pass.request = "PASS " + settings_.password.toUtf8();
        transport_.run(pass);
    } else {
        MailCommand noop; // connects and logs in
        noop.request = "NOOP";
        transport_.run(noop);
        noteLoginSecurity(settings_.tlsUse, settings_.host);
    }
    transport_.report(QStringLiteral("Logged in."));
}

// The number in the given place of a "+OK ..." reply, or a protocol fault
// naming what was asked for.
qint64 Pop3Client::numberInReply(qsizetype place, const char* what) const
{
    const QString reply = transport_.lastReply();
    const QStringList words = reply.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = false;
    const qint64 number = words.size() > place ? words[place].toLongLong(&ok) : 0;
    if (!ok || number < 0)
        throw MailError(MailError::Kind::Protocol,
                        QStringLiteral("The server sent an unreadable %1: %2").arg(QString::fromLatin1(what), reply));
    return number;
}

int Pop3Client::messageCount()
{
    requireConnected();
    MailCommand stat;
    stat.request = "STAT";
    transport_.run(stat);
    const qint64 count = numberInReply(1, "message count"); // "+OK count size"
    if (count > std::numeric_limits<int>::max())
        throw MailError(MailError::Kind::Protocol, QStringLiteral("The server sent an unreadable message count: %1")
                                                       .arg(transport_.lastReply()));
    return static_cast<int>(count);
}

MailCommand Pop3Client::messageCommand(const char* verb, int number, const char* suffix) const
{
    requireMessageNumber(number);
    requireNotDeleted(number);
    MailCommand command;
    command.request = verb + (' ' + QByteArray::number(number)) + suffix;
    // The server refuses one message: the session is still good for the others.
    command.refusalKeepsSession = true;
    return command;
}

qint64 Pop3Client::messageSize(int number)
{
    transport_.run(messageCommand("LIST", number));
    return numberInReply(2, "message size"); // "+OK number size"
}

void Pop3Client::requireMessageNumber(int number) const
{
    requireConnected();
    if (number < 1)
        throw MailError(MailError::Kind::Usage,
                        QStringLiteral("There is no message number %1; messages count from 1.").arg(number));
}

void Pop3Client::requireNotDeleted(int number) const
{
    if (deleted_.contains(number))
        throw MailError(MailError::Kind::Usage,
                        QStringLiteral("Message %1 is already marked for deletion.").arg(number));
}

QByteArray Pop3Client::retrieveHeader(int number)
{
    MailCommand top = messageCommand("TOP", number, " 0");
    QByteArray header;
    top.singleLineReply = false;
    top.body = &header;
    top.bodyLimit = headerLimit_;
    transport_.run(top);
    return header;
}

QByteArray Pop3Client::retrieve(int number)
{
    const qint64 size = messageSize(number);
    if (size > messageLimit_)
        throw MailError(MailError::Kind::TooLarge,
                        QStringLiteral("Message %1 is too large: %2 bytes, more than the %3 bytes accepted.")
                            .arg(number)
                            .arg(size)
                            .arg(messageLimit_));
    MailCommand retr = messageCommand("RETR", number);
    QByteArray message;
    retr.singleLineReply = false;
    retr.body = &message;
    retr.bodyLimit = messageLimit_;
    transport_.run(retr);
    return message;
}

void Pop3Client::deleteMessage(int number)
{
    transport_.run(messageCommand("DELE", number));
    deleted_.insert(number);
}

} // namespace mox
