// The SMTP client against the real server of the loopback rig: sending with
// and without authentication in every TLS mode, refusals with the server's
// own text, and a certificate from an authority this system does not trust.
#include "ClientSettings.h"
#include "MailRig.h"
#include "SmtpClient.h"

#include <gtest/gtest.h>

#include <ostream>

namespace mox::test {
namespace {

// Credentials are always filled in from the rig user, the responder by default, even when authType
// is None. This lets the refusal test try a port that requires authentication without logging in.
SmtpSettings RigSmtp(int port, TlsUse tls, SmtpAuthType auth, const QString& userName = QStringLiteral("responder"))
{
    const MailRig& rig = MailRig::instance();
    const RigUser user = rig.user(userName);
    SmtpSettings settings;
    settings.host = rig.host();
    settings.port = port;
    settings.tlsUse = tls;
    settings.authType = auth;
    settings.userName = user.login;
    settings.password = user.password;
    return settings;
}

// Progress lines are collected as "label: text" only when a list is passed.
void Configure(SmtpClient& client, const SmtpSettings& settings, QStringList* progress = nullptr)
{
    client.configure(settings, TlsSettingsFor(settings.host, settings.port, 1));
    client.setTimeouts(std::chrono::seconds(10), std::chrono::seconds(20));
    if (progress)
        client.setProgressCallback([progress](const QString& label, const QString& text) {
            *progress << label + QStringLiteral(": ") + text;
        });
}

// The message body is always "Hello Bob.", whatever address it is sent to.
QByteArray MessageTo(const QString& to, const QByteArray& subject)
{
    return "From: Responder <responder@rig.test>\r\nTo: " + to.toUtf8() + "\r\nSubject: " + subject
        + "\r\nDate: Mon, 01 Jan 2024 10:00:00 +0000\r\nMessage-ID: <" + subject
        + "@rig.test>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nHello Bob.\r\n";
}

// This is a substring test: "Subject: smtp-x" would also match a message whose subject is
// "smtp-x2".
bool MailboxHasSubject(const QString& name, const QByteArray& subject)
{
    for (const QByteArray& message : MailRig::instance().messages(name))
        if (message.contains("Subject: " + subject))
            return true;
    return false;
}

enum class Port { Plain, AuthRequired, Submission, Implicit };

struct SendCase {
    const char* name;
    Port port;
    TlsUse tls;
    SmtpAuthType auth;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SendCase& value, std::ostream* out) { *out << value.name; }

// Every enum value has its own case, so 0 is returned only for a value outside the enum.
int PortNumber(Port port)
{
    const MailRig& rig = MailRig::instance();
    switch (port) {
    case Port::Plain: return rig.smtpPort();
    case Port::AuthRequired: return rig.smtpAuthPort();
    case Port::Submission: return rig.smtpSecurePort();
    case Port::Implicit: return rig.smtpsPort();
    }
    return 0;
}

class RigSmtpSend : public ::testing::TestWithParam<SendCase> {};

TEST_P(RigSmtpSend, MessageArrivesInTheMailbox)
{
    MOX_REQUIRE_RIG();
    const SendCase& row = GetParam();
    const MailRig& rig = MailRig::instance();
    rig.clearMailbox(QStringLiteral("bob"));
    // The subject carries the case name, so each case can find its own message in Bob's mailbox.
    const QByteArray subject = QByteArray("smtp-") + row.name;

    QStringList progress;
    SmtpClient client;
    Configure(client, RigSmtp(PortNumber(row.port), row.tls, row.auth), &progress);
    client.connect();
    EXPECT_TRUE(client.connected());
    client.send(QStringLiteral("responder@rig.test"), {rig.user(QStringLiteral("bob")).address},
                MessageTo(QStringLiteral("bob@rig.test"), subject));
    client.disconnect();

    // Exactly one "TLS negotiated" progress line is expected in every TLS mode, and none in plain
    // mode.
    EXPECT_EQ(progress.filter(QStringLiteral("SSL: TLS negotiated: TLSv1.")).size(),
              row.tls == TlsUse::NoTlsSupport ? 0 : 1)
        << progress.join(QLatin1Char('\n')).toStdString();
    // Every port of the rig offers TLS or starts with it: nothing to warn of.
    EXPECT_FALSE(client.loginWasUnencrypted());
    EXPECT_EQ(progress.filter(QStringLiteral("TLS was not offered")).size(), 0);
    // Delivery can lag behind the send, so the check waits until Bob's mailbox holds one message
    // before looking for the subject.
    ASSERT_TRUE(rig.waitForMessages(QStringLiteral("bob"), 1));
    EXPECT_TRUE(MailboxHasSubject(QStringLiteral("bob"), subject));
}

// Each case pairs a rig port with a TLS mode and a login kind. Implicit TLS is used only with the
// SMTPS port.
const SendCase SendCases[] = {
    {"PlainNoAuth", Port::Plain, TlsUse::NoTlsSupport, SmtpAuthType::None},
    {"ExplicitTlsNoAuth", Port::Plain, TlsUse::UseExplicitTls, SmtpAuthType::None},
    {"RequiredTlsNoAuth", Port::Plain, TlsUse::UseRequireTls, SmtpAuthType::None},
    {"ExplicitTlsPassword", Port::Plain, TlsUse::UseExplicitTls, SmtpAuthType::Default},
    {"AuthPortPassword", Port::AuthRequired, TlsUse::NoTlsSupport, SmtpAuthType::Default},
    {"AuthPortSasl", Port::AuthRequired, TlsUse::NoTlsSupport, SmtpAuthType::Sasl},
    {"AuthPortRequiredTlsSasl", Port::AuthRequired, TlsUse::UseRequireTls, SmtpAuthType::Sasl},
    {"SubmissionPassword", Port::Submission, TlsUse::UseRequireTls, SmtpAuthType::Default},
    {"SubmissionSasl", Port::Submission, TlsUse::UseRequireTls, SmtpAuthType::Sasl},
    {"ImplicitTlsNoAuth", Port::Implicit, TlsUse::UseImplicitTls, SmtpAuthType::None},
    {"ImplicitTlsPassword", Port::Implicit, TlsUse::UseImplicitTls, SmtpAuthType::Default},
};

INSTANTIATE_TEST_SUITE_P(Rig, RigSmtpSend, ::testing::ValuesIn(SendCases),
                         [](const ::testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

// Three messages go out over one connection, so send() must leave the session open for the next
// one. The test waits for all three to arrive.
TEST(RigSmtp, SeveralMessagesOnOneConnection)
{
    MOX_REQUIRE_RIG();
    const MailRig& rig = MailRig::instance();
    rig.clearMailbox(QStringLiteral("bob"));
    SmtpClient client;
    Configure(client, RigSmtp(rig.smtpSecurePort(), TlsUse::UseRequireTls, SmtpAuthType::Default));
    client.connect();
    for (const QByteArray& subject : {QByteArray("smtp-batch-1"), QByteArray("smtp-batch-2"), QByteArray("smtp-batch-3")})
        client.send(QStringLiteral("responder@rig.test"), {QStringLiteral("bob@rig.test")},
                    MessageTo(QStringLiteral("bob@rig.test"), subject));
    client.disconnect();
    ASSERT_TRUE(rig.waitForMessages(QStringLiteral("bob"), 3));
    EXPECT_TRUE(MailboxHasSubject(QStringLiteral("bob"), "smtp-batch-3"));
}

// Each refusal is reported with the server's own reply.
TEST(RigSmtp, RefusalsCarryTheServersReply)
{
    MOX_REQUIRE_RIG();
    const MailRig& rig = MailRig::instance();
    // refusedAtConnect marks rows where connect() itself must throw, as a wrong password does
    // during AUTH. replyStart is "5" for any permanent failure, or the exact "535 " code.
    struct Row {
        const char* what;
        SmtpSettings settings;
        QString recipient;
        bool refusedAtConnect;
        const char* replyStart;
    };
    // The wrong-password settings are built before the table because the row needs an edited copy
    // of them.
    SmtpSettings wrongPassword = RigSmtp(rig.smtpAuthPort(), TlsUse::NoTlsSupport, SmtpAuthType::Default);
    wrongPassword.password = QStringLiteral("not-the-password");
    const Row table[] = {
        {"credentials missing where required",
         RigSmtp(rig.smtpAuthPort(), TlsUse::NoTlsSupport, SmtpAuthType::None), QStringLiteral("bob@rig.test"),
         false, "5"},
        {"wrong password", wrongPassword, QStringLiteral("bob@rig.test"), true, "535 "},
        {"relaying to another domain",
         RigSmtp(rig.smtpPort(), TlsUse::NoTlsSupport, SmtpAuthType::None),
         QStringLiteral("someone@elsewhere.invalid"), false, "5"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        SmtpClient client;
        Configure(client, row.settings);
        try {
            client.connect();
            // If connect() accepts a row that should have been refused there, a failure is
            // recorded and the send is still tried.
            EXPECT_FALSE(row.refusedAtConnect) << "connect() accepted it";
            client.send(QStringLiteral("responder@rig.test"), {row.recipient}, MessageTo(row.recipient, "refused"));
            ADD_FAILURE() << "sent";
        } catch (const MailError& error) {
            EXPECT_EQ(error.kind(), MailError::Kind::ServerReply) << error.what();
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QLatin1String(row.replyStart))) << error.what();
        }
        // A refusal at either connect or send must leave the client disconnected.
        EXPECT_FALSE(client.connected());
    }
}

TEST(RigSmtp, CertificateFromAnUntrustedAuthorityIsRefused)
{
    MOX_REQUIRE_RIG();
    const MailRig& rig = MailRig::instance();
    SmtpClient client;
    // The rig's untrusted port is reached with implicit TLS and no login, so the certificate check
    // is the only thing that can fail.
    Configure(client, RigSmtp(rig.untrustedTlsPort(), TlsUse::UseImplicitTls, SmtpAuthType::None));
    try {
        client.connect();
        // FAIL() ends the test at once, so the connected() check below runs only after a caught
        // refusal.
        FAIL() << "connected to a server whose certificate nobody vouches for";
    } catch (const MailError& error) {
        EXPECT_EQ(error.kind(), MailError::Kind::Tls) << error.what();
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String("must be trusted by this system")))
            << error.what();
    }
    EXPECT_FALSE(client.connected());
}

} // namespace
} // namespace mox::test
