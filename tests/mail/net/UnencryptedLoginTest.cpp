// "Explicit TLS" against a server that offers no STLS / STARTTLS: the session
// goes on in clear as the mode says, but the client says so, under its own
// label, once per session, and only when a login went out.
#include "FakeSessions.h"

#include <gtest/gtest.h>

namespace mox::test {
namespace {

using Then = FakeStep::Then;

// One row: which client connects, the server script up to the login check, the TLS mode, the SMTP
// auth type, and whether the unencrypted-login warning is expected.
struct LoginCase {
    const char* name;
    bool smtp;
    QList<FakeStep> script; // through the login check, then QUIT
    TlsUse tlsUse;
    SmtpAuthType smtpAuth;
    bool warned;
};

// Lets gtest print a failing row by its name instead of as raw bytes.
void PrintTo(const LoginCase& value, std::ostream* out) { *out << value.name; }

// The AUTH PLAIN argument is base64 of NUL, "bob", NUL and the password, matching the user name
// the test configures.
const QByteArray SmtpPlainLogin = QByteArray("\0bob\0", 5).append(FakePassword).toBase64();

// EHLO offers AUTH PLAIN but no STARTTLS, so with explicit TLS the login itself goes out in clear.
QList<FakeStep> SmtpWithAuth()
{
    return {Send("220 fake ESMTP\r\n"), On("EHLO", "250-fake\r\n250 AUTH PLAIN\r\n"), On("AUTH PLAIN", "334 \r\n"),
            On(SmtpPlainLogin, "235 2.7.0 Ok\r\n"), On("NOOP", "250 2.0.0 Ok\r\n")};
}

// With NoTlsSupport nothing was asked for, so going on in clear is no surprise and no warning is
// expected.
const LoginCase Cases[] = {
    {"Pop3ExplicitNotOffered", false, Pop3Login(), TlsUse::UseExplicitTls, SmtpAuthType::None, true},
    {"Pop3NoTlsAsked", false, Pop3Login(), TlsUse::NoTlsSupport, SmtpAuthType::None, false},
    {"SmtpExplicitNotOfferedWithLogin", true, SmtpWithAuth(), TlsUse::UseExplicitTls, SmtpAuthType::Default, true},
    // No login, no secret sent in clear.
    {"SmtpExplicitNotOfferedWithoutLogin", true, SmtpLogin(), TlsUse::UseExplicitTls, SmtpAuthType::None, false},
};

class UnencryptedLogin : public ::testing::TestWithParam<LoginCase> {};

TEST_P(UnencryptedLogin, IsSaidUnderTheClientsLabelAndExposed)
{
    const LoginCase& row = GetParam();
    // The closing step answers QUIT in the dialect of the client in use: 221 for SMTP, +OK for
    // POP3.
    FakeMailServer server(row.script + QList<FakeStep>{On("QUIT", row.smtp ? "221 Bye\r\n" : "+OK\r\n", Then::Close)});
    Recorder recorder;
    Pop3Client pop3;
    SmtpClient smtp;
    // Both clients are wired to the recorder but only the one the row names connects, so the check
    // that at most one "TLS was not offered" line appears also proves the idle client wrote none.
    MailClient& client = row.smtp ? static_cast<MailClient&>(smtp) : static_cast<MailClient&>(pop3);
    UseShortTimeouts(pop3);
    UseShortTimeouts(smtp);
    recorder.listenTo(pop3);
    recorder.listenTo(smtp);
    if (row.smtp) {
        SmtpSettings settings = SmtpSettingsFor(server);
        settings.tlsUse = row.tlsUse;
        settings.authType = row.smtpAuth;
        settings.userName = QStringLiteral("bob");
        settings.password = QString::fromLatin1(FakePassword);
        smtp.configure(settings, {});
        smtp.connect();
    } else {
        Pop3Settings settings = Pop3SettingsFor(server);
        settings.tlsUse = row.tlsUse;
        pop3.configure(settings, {});
        pop3.connect();
    }
    EXPECT_TRUE(client.connected());
    EXPECT_EQ(client.loginWasUnencrypted(), row.warned);
    // The expected label is that of the connecting client; the host named is the address the fake
    // server listens on.
    const QString warning = QString::fromLatin1(row.smtp ? "SMTP: " : "POP3: ")
        + QStringLiteral("TLS was not offered by 127.0.0.1; the login was sent unencrypted");
    // The exact line appears once when warned and never otherwise; the next check counts the
    // phrase under any label, so a copy under the wrong label also fails.
    EXPECT_EQ(recorder.progress.count(warning), row.warned ? 1 : 0) << recorder.all().toStdString();
    EXPECT_EQ(recorder.progress.filter(QStringLiteral("TLS was not offered")).size(), row.warned ? 1 : 0);
    client.disconnect();
    // The flag survives disconnect() and can be read after the session.
    EXPECT_EQ(client.loginWasUnencrypted(), row.warned); // still readable after the session
    ASSERT_TRUE(server.waitUntilDone(5000));
    EXPECT_EQ(server.mismatch(), QString());
}

// Tests are named after each row's name field, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(Tls, UnencryptedLogin, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace mox::test
