// The POP3 client against the real server of the loopback rig: every login
// kind in every TLS mode, refused logins, and what a session does to the
// mailbox (count, header, message, deletion applied only by QUIT).
#include "ClientSettings.h"
#include "MailRig.h"
#include "Pop3Client.h"

#include <gtest/gtest.h>

#include <ostream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace mox::test {
namespace {

// Progress lines are kept as "label: text" alongside the trace lines. all() joins progress first,
// then trace, one per line, for failure messages and for the secret checks.
struct Collected {
    QStringList progress;
    QStringList trace;
    QString all() const { return (progress + trace).join(QLatin1Char('\n')); }
};

// Implicit TLS connects to the rig's POP3S port, and every other mode uses the plain POP3 port.
// The login and password come from the named rig user.
Pop3Settings RigPop3(const QString& userName, Pop3AuthType auth, TlsUse tls)
{
    const MailRig& rig = MailRig::instance();
    const RigUser user = rig.user(userName);
    Pop3Settings settings;
    settings.host = rig.host();
    settings.port = tls == TlsUse::UseImplicitTls ? rig.pop3sPort() : rig.pop3Port();
    settings.authType = auth;
    settings.tlsUse = tls;
    settings.userName = user.login;
    settings.password = user.password;
    return settings;
}

// Callbacks are installed only when a Collected is passed. The lambdas keep its address, so it
// must outlive the client; in the tests it is declared before the client.
void Configure(Pop3Client& client, const Pop3Settings& settings, Collected* collected = nullptr)
{
    client.configure(settings, TlsSettingsFor(settings.host, settings.port, 3));
    client.setTimeouts(std::chrono::seconds(10), std::chrono::seconds(10));
    if (collected) {
        client.setProgressCallback([collected](const QString& label, const QString& text) {
            collected->progress << label + QStringLiteral(": ") + text;
        });
        client.setTraceCallback([collected](const QString& line) { collected->trace << line; });
    }
}

// The subject also forms the Message-ID, and every line ends in CRLF so the message can be
// compared byte for byte after retrieval.
QByteArray RigMessage(const QString& to, const QByteArray& subject, const QByteArray& body)
{
    return "From: Responder <responder@rig.test>\r\nTo: " + to.toUtf8() + "\r\nSubject: " + subject
        + "\r\nDate: Mon, 01 Jan 2024 10:00:00 +0000\r\nMessage-ID: <" + subject + "@rig.test>\r\n\r\n" + body;
}

struct LoginCase {
    const char* name;
    Pop3AuthType auth;
    TlsUse tls;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LoginCase& value, std::ostream* out) { *out << value.name; }

class RigPop3Login : public ::testing::TestWithParam<LoginCase> {};

TEST_P(RigPop3Login, LogsInCountsAndQuits)
{
    MOX_REQUIRE_RIG();
    const LoginCase& login = GetParam();
    const Pop3Settings settings = RigPop3(QStringLiteral("responder"), login.auth, login.tls);
    Collected collected;
    Pop3Client client;
    Configure(client, settings, &collected);

    client.connect();
    EXPECT_TRUE(client.connected());
    // This only needs to be at least 0, because the responder mailbox is not cleared for this
    // test.
    EXPECT_GE(client.messageCount(), 0);
    client.disconnect();
    EXPECT_FALSE(client.connected());

    // TLS is expected in implicit, required and explicit mode, each with exactly one "TLS
    // negotiated" progress line, and in plain mode with none.
    const bool tls = login.tls != TlsUse::NoTlsSupport; // the rig offers STLS
    EXPECT_EQ(collected.progress.filter(QStringLiteral("SSL: TLS negotiated: TLSv1.")).size(), tls ? 1 : 0)
        << collected.all().toStdString();
    // The rig offers STLS: explicit TLS takes it and has nothing to warn of.
    EXPECT_FALSE(client.loginWasUnencrypted());
    EXPECT_EQ(collected.progress.filter(QStringLiteral("TLS was not offered")).size(), 0);
    EXPECT_TRUE(collected.progress.contains(QStringLiteral("POP3: Connected.")));
    EXPECT_TRUE(collected.progress.contains(QStringLiteral("POP3: Disconnected.")));
    // The password must appear in neither the progress texts nor the trace for any login kind.
    EXPECT_FALSE(collected.all().contains(settings.password)) << collected.all().toStdString();
}

// The table covers three login kinds in each of four TLS modes: 12 cases.
const LoginCase LoginCases[] = {
    {"UserPassPlain", Pop3AuthType::UserPass, TlsUse::NoTlsSupport},
    {"UserPassImplicitTls", Pop3AuthType::UserPass, TlsUse::UseImplicitTls},
    {"UserPassRequiredTls", Pop3AuthType::UserPass, TlsUse::UseRequireTls},
    {"UserPassExplicitTls", Pop3AuthType::UserPass, TlsUse::UseExplicitTls},
    {"ApopPlain", Pop3AuthType::Apop, TlsUse::NoTlsSupport},
    {"ApopImplicitTls", Pop3AuthType::Apop, TlsUse::UseImplicitTls},
    {"ApopRequiredTls", Pop3AuthType::Apop, TlsUse::UseRequireTls},
    {"ApopExplicitTls", Pop3AuthType::Apop, TlsUse::UseExplicitTls},
    {"SaslPlain", Pop3AuthType::Sasl, TlsUse::NoTlsSupport},
    {"SaslImplicitTls", Pop3AuthType::Sasl, TlsUse::UseImplicitTls},
    {"SaslRequiredTls", Pop3AuthType::Sasl, TlsUse::UseRequireTls},
    {"SaslExplicitTls", Pop3AuthType::Sasl, TlsUse::UseExplicitTls},
};

// The generator turns each case's name into the test name, so names may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rig, RigPop3Login, ::testing::ValuesIn(LoginCases),
                         [](const ::testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

// Every login kind is tried without TLS using a wrong password. connect() must throw the server's
// reply line exactly, without its CRLF.
TEST(RigPop3, WrongPasswordFailsWithTheServersText)
{
    MOX_REQUIRE_RIG();
    for (Pop3AuthType auth : {Pop3AuthType::UserPass, Pop3AuthType::Apop, Pop3AuthType::Sasl}) {
        // The trace names the login kind by its integer value.
        SCOPED_TRACE(static_cast<int>(auth));
        Pop3Settings settings = RigPop3(QStringLiteral("responder"), auth, TlsUse::NoTlsSupport);
        settings.password = QStringLiteral("not-the-password");
        Pop3Client client;
        Configure(client, settings);
        try {
            client.connect();
            ADD_FAILURE() << "logged in";
        } catch (const MailError& error) {
            EXPECT_EQ(error.kind(), MailError::Kind::ServerReply) << error.what();
            EXPECT_STREQ(error.what(), "-ERR [AUTH] Authentication failed.");
        }
        EXPECT_FALSE(client.connected());
    }
}

// Alice's mailbox is emptied and then receives two messages. The tests rely on delivery order to
// make "first" POP3 message 1 and "second" message 2.
class RigMailbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        MOX_REQUIRE_RIG();
        rig().clearMailbox(QStringLiteral("alice"));
        first = RigMessage(QStringLiteral("alice@rig.test"), "first-pop3-message", "Hello Alice.\r\n");
        // A line starting with a dot travels dot-stuffed and must come back as it was.
        second = RigMessage(QStringLiteral("alice@rig.test"), "second-pop3-message",
                            "Line one.\r\n.A line starting with a dot\r\n..two dots\r\nlast\r\n");
        rig().deliver(QStringLiteral("alice"), first);
        rig().deliver(QStringLiteral("alice"), second);
    }
    static const MailRig& rig() { return MailRig::instance(); }
    // Alice logs in with USER and PASS over explicit TLS.
    Pop3Settings alice() const
    {
        return RigPop3(QStringLiteral("alice"), Pop3AuthType::UserPass, TlsUse::UseExplicitTls);
    }

    QByteArray first;
    QByteArray second;
};

TEST_F(RigMailbox, CountsReadsHeadersAndWholeMessages)
{
    Pop3Client client;
    Configure(client, alice());
    client.connect();
    ASSERT_EQ(client.messageCount(), 2);

    // The header comes from TOP, so the body line "Hello Alice." must be absent.
    const QByteArray header = client.retrieveHeader(1);
    EXPECT_TRUE(header.contains("Subject: first-pop3-message\r\n")) << header.constData();
    EXPECT_TRUE(header.contains("From: Responder <responder@rig.test>\r\n"));
    EXPECT_FALSE(header.contains("Hello Alice."));

    // The whole message must match the delivered bytes exactly, dot-started lines included.
    // Reading message 2 before message 1 shows that the order of retrieval does not matter.
    EXPECT_EQ(client.retrieve(2), second);
    EXPECT_EQ(client.retrieve(1), first);
    client.disconnect();
    // QUIT went out with nothing marked, so both messages remain.
    EXPECT_EQ(rig().messages(QStringLiteral("alice")).size(), 2); // reading deletes nothing
}

TEST_F(RigMailbox, DeletionIsAppliedWhenTheSessionEndsWithQuit)
{
    {
        Pop3Client client;
        Configure(client, alice());
        client.connect();
        client.deleteMessage(1);
        client.disconnect();
    }
    // The inner scope ended with QUIT, which applied DELE 1, so only the second message is left.
    const QList<QByteArray> left = rig().messages(QStringLiteral("alice"));
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().contains("second-pop3-message"));

    Pop3Client again;
    Configure(again, alice());
    again.connect();
    EXPECT_EQ(again.messageCount(), 1);
}

// Shuts down this process's connections to the port: the server sees the
// connection end without QUIT, as when a network link breaks.
int DropConnectionsTo(int port)
{
    int dropped = 0;
    // Descriptors 0 to 2 are the standard streams, so the scan starts at 3. getpeername fails on
    // anything that is not a connected socket, and those are skipped along with non-IPv4 peers.
    for (int socket = 3; socket < 4096; ++socket) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.ss_family != AF_INET)
            continue;
        // The port is converted to host order before the comparison. shutdown() leaves the
        // descriptor open for whoever owns it, while the server sees the connection end.
        if (ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port) == port) {
            ::shutdown(socket, SHUT_RDWR);
            ++dropped;
        }
    }
    return dropped;
}

// Both endings leave DELE 1 without a QUIT, so the server applies nothing. Because the mailbox
// still holds two messages after the first ending, the second ending marks the same message again.
TEST_F(RigMailbox, SessionEndedWithoutQuitDeletesNothing)
{
    struct Ending {
        const char* name;
        bool abort; // else the connection breaks under the client
    };
    for (const Ending ending : {Ending{"connection broken", false}, Ending{"aborted by the caller", true}}) {
        SCOPED_TRACE(ending.name);
        Pop3Client client;
        Configure(client, alice());
        bool abortRequested = false;
        // The client polls this callback and stops its work once it returns true.
        client.setAbortCallback([&] { return abortRequested; });
        client.connect();
        client.deleteMessage(1);
        if (ending.abort)
            abortRequested = true;
        else
            ASSERT_EQ(DropConnectionsTo(alice().port), 1);
        // The next command fails either way and leaves the client disconnected.
        EXPECT_THROW(client.messageCount(), MailError);
        EXPECT_FALSE(client.connected());
        // Calling disconnect() after the failure must not throw.
        client.disconnect();
        EXPECT_EQ(rig().messages(QStringLiteral("alice")).size(), 2);
    }
    // A fresh session checks from the server's side that nothing was deleted.
    Pop3Client check;
    Configure(check, alice());
    check.connect();
    EXPECT_EQ(check.messageCount(), 2);
}

} // namespace
} // namespace mox::test
