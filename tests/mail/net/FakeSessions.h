#pragma once
// Scripts and settings for talking to the fake mail server, and a recorder of
// everything a client tells its caller.
#include "ClientSettings.h"
#include "FakeMailServer.h"
#include "Pop3Client.h"
#include "SmtpClient.h"

#include <QStringList>

namespace mox::test {

inline constexpr char FakePassword[] = "s3cret-Pa55";

// Greeting, capabilities and a USER/PASS login.
inline QList<FakeStep> Pop3Login()
{
    return {Send("+OK fake POP3 ready\r\n"), On("CAPA", "+OK\r\nUSER\r\nTOP\r\nUIDL\r\n.\r\n"),
            On("USER alice", "+OK\r\n"), On(QByteArray("PASS ") + FakePassword, "+OK Logged in.\r\n")};
}

// Greeting, EHLO and the NOOP with which connect() checks the session.
inline QList<FakeStep> SmtpLogin()
{
    return {Send("220 fake ESMTP\r\n"), On("EHLO", "250-fake\r\n250-PIPELINING\r\n250 8BITMIME\r\n"),
            On("NOOP", "250 2.0.0 Ok\r\n")};
}

inline Pop3Settings Pop3SettingsFor(const FakeMailServer& server)
{
    Pop3Settings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server.port();
    settings.userName = QStringLiteral("alice   "); // padded like a CHAR column
    settings.password = QString::fromLatin1(FakePassword);
    return settings;
}

inline SmtpSettings SmtpSettingsFor(const FakeMailServer& server)
{
    SmtpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server.port();
    return settings;
}

// Short time-outs: a fault must end in a second or two, not a minute. A
// command may take 2.5 s in all.
inline constexpr std::chrono::milliseconds ShortCommandDeadline{2500};

template <class Client>
void UseShortTimeouts(Client& client)
{
    client.setTimeouts(MailTimeouts{std::chrono::milliseconds(1500), std::chrono::milliseconds(1500),
                                    ShortCommandDeadline});
}

struct Recorder {
    QStringList progress; // "LABEL: text"
    QStringList trace;

    template <class Client>
    void listenTo(Client& client)
    {
        client.setProgressCallback(
            [this](const QString& label, const QString& text) { progress << label + QStringLiteral(": ") + text; });
        client.setTraceCallback([this](const QString& line) { trace << line; });
    }
    QString all() const { return progress.join(QLatin1Char('\n')) + QLatin1Char('\n') + trace.join(QLatin1Char('\n')); }
};

} // namespace mox::test
