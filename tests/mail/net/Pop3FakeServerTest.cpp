// The POP3 client against a scripted server: the exact commands, the bytes
// handed back, one connection per session, QUIT only at the end.
#include "FakeSessions.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace mox::test {
namespace {

using Then = FakeStep::Then;

TEST(Pop3Session, RunsEveryCommandOnOneConnectionAndQuitsAtTheEnd)
{
    // The script lists every command in the order the client must send it: login, STAT, TOP, then
    // a LIST before each RETR of the same message, and LIST 2 and RETR 2 a second time after DELE
    // 1. TOP goes out with no LIST before it.
    FakeMailServer server(Pop3Login()
                          + QList<FakeStep>{
                              On("STAT", "+OK 2 320\r\n"),
                              On("TOP 1 0", "+OK\r\nSubject: first\r\nFrom: a@rig.test\r\n\r\n.\r\n"),
                              // A line starting with a dot comes dot-stuffed.
                              On("LIST 2", "+OK 2 60\r\n"),
                              On("RETR 2", "+OK 60 octets\r\nSubject: second\r\n\r\n..signature\r\nend\r\n.\r\n"),
                              On("DELE 1", "+OK Marked to be deleted.\r\n"),
                              On("LIST 2", "+OK 2 60\r\n"),
                              On("RETR 2", "+OK\r\nSubject: second\r\n\r\nagain\r\n.\r\n"),
                              On("QUIT", "+OK Logging out, messages deleted.\r\n", Then::Close)});
    Pop3Client client;
    UseShortTimeouts(client);
    // configure() alone does not open a connection, as the check on the next line requires.
    client.configure(Pop3SettingsFor(server), TlsSettingsFor(QStringLiteral("127.0.0.1"), server.port(), 1));
    EXPECT_FALSE(client.connected());

    client.connect();
    EXPECT_TRUE(client.connected());
    // The count comes from the STAT reply "+OK 2 320": 2 messages.
    EXPECT_EQ(client.messageCount(), 2);
    // The header is the reply between the "+OK" line and the closing dot line, including the blank
    // line that ends the header. The terminating ".\r\n" is not part of it.
    EXPECT_EQ(client.retrieveHeader(1), QByteArray("Subject: first\r\nFrom: a@rig.test\r\n\r\n"));
    // The status line "+OK 60 octets" and the closing dot line are dropped, and the stuffed
    // "..signature" loses one leading dot, giving ".signature".
    EXPECT_EQ(client.retrieve(2), QByteArray("Subject: second\r\n\r\n.signature\r\nend\r\n"));
    client.deleteMessage(1);
    // After a DELE the next RETR must again bring the message.
    EXPECT_EQ(client.retrieve(2), QByteArray("Subject: second\r\n\r\nagain\r\n"));
    // disconnect() sends QUIT, the last scripted step, after which the server closes the
    // connection.
    client.disconnect();
    EXPECT_FALSE(client.connected());
    client.disconnect(); // safe twice

    // Waits for the server to play out its whole script before any of its records are checked.
    ASSERT_TRUE(server.waitUntilDone(5000));
    EXPECT_EQ(server.mismatch(), QString());
    // A single connection means connect() logged in once and every later call reused that session.
    EXPECT_EQ(server.connections(), 1);
    EXPECT_TRUE(server.received().contains(QByteArray("USER alice"))); // padding removed
    // received() holds the command lines without their CRLF, as both comparisons show.
    EXPECT_EQ(server.received().last(), QByteArray("QUIT"));
}

// A clean "-ERR" to RETR, TOP or DELE, or a message over the cap by its LIST
// size, fails only that command: the session stays in step, the next
// command works, and QUIT applies the deletions.
TEST(Pop3Session, RefusalOfOneMessageKeepsTheSession)
{
    using Kind = MailError::Kind;
    // One refusal case: the scripted steps that refuse, the call that triggers them, and the error
    // kind and text expected from it.
    struct Row {
        const char* what;
        QList<FakeStep> refusal;
        std::function<void(Pop3Client&)> command;
        Kind kind;
        const char* text; // the error's text contains this
    };
    // In "message over the cap", LIST 1 is scripted twice because messageSize(1) sends one LIST
    // and retrieve(1) sends its own. In "LIST before RETR", the refused LIST means RETR 1 is never
    // sent, so the script has no RETR 1.
    const Row table[] = {
        {"RETR", {On("LIST 1", "+OK 1 400\r\n"), On("RETR 1", "-ERR There is no message 1.\r\n")},
         [](Pop3Client& c) { c.retrieve(1); }, Kind::ServerReply, "-ERR There is no message 1."},
        {"LIST before RETR", {On("LIST 1", "-ERR No such message\r\n")},
         [](Pop3Client& c) { c.retrieve(1); }, Kind::ServerReply, "-ERR No such message"},
        {"TOP", {On("TOP 1 0", "-ERR [IN-USE] Mailbox is locked\r\n")},
         [](Pop3Client& c) { c.retrieveHeader(1); }, Kind::ServerReply, "-ERR [IN-USE] Mailbox is locked"},
        {"DELE", {On("DELE 1", "-ERR Message is locked.\r\n")},
         [](Pop3Client& c) { c.deleteMessage(1); }, Kind::ServerReply, "-ERR Message is locked."},
        // Over the 64 KiB cap set below: refused before RETR goes out.
        {"message over the cap", {On("LIST 1", "+OK 1 70000\r\n"), On("LIST 1", "+OK 1 70000\r\n")},
         [](Pop3Client& c) {
             // This consumes the first scripted "LIST 1" and reads 70000 from "+OK 1 70000".
             EXPECT_EQ(c.messageSize(1), 70000);
             // The second LIST reports 70000 bytes again, which is over the 65536 cap. The call
             // throws TooLarge and no RETR goes out.
             c.retrieve(1);
         },
         Kind::TooLarge, "too large"},
    };
    // Each row gets its own server and client, so each script starts again from the login.
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        // The shared tail (LIST 2, RETR 2, DELE 2, QUIT) follows the row's refusal. It passes only
        // if the client read the whole refusal reply and stayed in step.
        FakeMailServer server(Pop3Login() + row.refusal
                              + QList<FakeStep>{On("LIST 2", "+OK 2 30\r\n"),
                                                On("RETR 2", "+OK\r\nSubject: next\r\n\r\n.\r\n"),
                                                On("DELE 2", "+OK\r\n"), On("QUIT", "+OK\r\n", Then::Close)});
        Pop3Client client;
        UseShortTimeouts(client);
        // The second limit, 65536 bytes, is the cap that the 70000-byte row goes over.
        client.setSizeLimits(4096, 65536);
        client.configure(Pop3SettingsFor(server), {});
        client.connect();
        // If the command returns without throwing, ADD_FAILURE records a failure without stopping
        // the test, and the session checks below still run.
        try {
            row.command(client);
            ADD_FAILURE() << "not refused";
        } catch (const MailError& error) {
            EXPECT_EQ(error.kind(), row.kind) << error.what();
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String(row.text))) << error.what();
        }
        // A refused command must not drop the connection.
        EXPECT_TRUE(client.connected());
        // The reply is "Subject: next\r\n\r\n" followed by the dot line, so only the header and
        // its blank line are returned.
        EXPECT_EQ(client.retrieve(2), QByteArray("Subject: next\r\n\r\n"));
        client.deleteMessage(2);
        client.disconnect();
        ASSERT_TRUE(server.waitUntilDone(5000));
        EXPECT_EQ(server.mismatch(), QString());
        EXPECT_EQ(server.connections(), 1);
        EXPECT_EQ(server.received().last(), QByteArray("QUIT"));
    }
}

// The client leaves its scope while still connected and disconnect() is never called. QUIT, which
// applies the DELE under POP3, must still be the last command the server receives.
TEST(Pop3Session, DestroyingAConnectedClientQuits)
{
    FakeMailServer server(Pop3Login() + QList<FakeStep>{On("DELE 1", "+OK\r\n"), On("QUIT", "+OK\r\n", Then::Close)});
    {
        Pop3Client client;
        UseShortTimeouts(client);
        client.configure(Pop3SettingsFor(server), {});
        client.connect();
        client.deleteMessage(1);
    }
    // The inner scope has closed, so the client's destructor has already run.
    ASSERT_TRUE(server.waitUntilDone(5000));
    EXPECT_EQ(server.mismatch(), QString());
    EXPECT_EQ(server.received().last(), QByteArray("QUIT"));
}

// The password must go out in the PASS command, yet neither the progress texts nor the protocol
// trace may contain it.
TEST(Pop3Session, PasswordReachesTheServerButNoProgressTextOrTrace)
{
    FakeMailServer server(Pop3Login() + QList<FakeStep>{On("QUIT", "+OK\r\n", Then::Close)});
    Pop3Client client;
    Recorder recorder;
    recorder.listenTo(client);
    client.configure(Pop3SettingsFor(server), {});
    client.connect();
    client.disconnect();

    ASSERT_TRUE(server.waitUntilDone(5000));
    // The exact command line, password included, reached the server.
    EXPECT_TRUE(server.received().contains(QByteArray("PASS ") + FakePassword));
    // The trace shows client lines prefixed with "C: " and the PASS argument replaced by four
    // stars.
    EXPECT_TRUE(recorder.trace.contains(QStringLiteral("C: PASS ****"))) << recorder.all().toStdString();
    EXPECT_FALSE(recorder.all().contains(QLatin1String(FakePassword))) << recorder.all().toStdString();
    // The texts come in the order things happen: the login after the connection.
    const auto connected = recorder.progress.indexOf(QStringLiteral("POP3: Connected."));
    // The regex matches any entry that starts with "POP3: Authenticating as ", whatever user name
    // follows.
    const auto login = recorder.progress.indexOf(QRegularExpression(QStringLiteral("^POP3: Authenticating as .*")));
    // indexOf returns -1 when nothing matches. Checking connected >= 0 first keeps the next check
    // from passing with a login at index 0 and no "Connected." at all.
    EXPECT_GE(connected, 0) << recorder.all().toStdString();
    EXPECT_GT(login, connected) << recorder.all().toStdString();
    EXPECT_TRUE(recorder.progress.contains(QStringLiteral("POP3: Disconnected.")));
}

// Each row spoils one setting, and connect() must throw before any socket is opened. The server's
// connection count stays 0 across every row.
TEST(Pop3Session, UnusableSettingsAreRefusedBeforeConnecting)
{
    struct Row {
        const char* what;
        std::function<void(Pop3Settings&, TlsSettings&)> spoil;
        MailError::Kind kind;
    };
    // Requesting SSL 2.0 or 3.0 under a TLS mode gives Kind::Tls. A bad host, port, user name or
    // password gives Kind::Usage. A CR or LF inside a user name or password would split the
    // command line in two on the wire.
    const Row table[] = {
        {"SSL 2.0 with TLS", [](Pop3Settings& s, TlsSettings& t) { s.tlsUse = TlsUse::UseRequireTls; t.method = SslMethod::SslV2; }, MailError::Kind::Tls},
        {"SSL 3.0 with TLS", [](Pop3Settings& s, TlsSettings& t) { s.tlsUse = TlsUse::UseImplicitTls; t.method = SslMethod::SslV3; }, MailError::Kind::Tls},
        {"blank host", [](Pop3Settings& s, TlsSettings&) { s.host = QStringLiteral("   "); }, MailError::Kind::Usage},
        {"host that is no host name", [](Pop3Settings& s, TlsSettings&) { s.host = QStringLiteral("mail server/x"); }, MailError::Kind::Usage},
        {"port 0", [](Pop3Settings& s, TlsSettings&) { s.port = 0; }, MailError::Kind::Usage},
        {"no user name", [](Pop3Settings& s, TlsSettings&) { s.userName = QStringLiteral("  "); }, MailError::Kind::Usage},
        {"user name with a command", [](Pop3Settings& s, TlsSettings&) { s.userName = QStringLiteral("alice\r\nDELE 1"); }, MailError::Kind::Usage},
        {"password with a line break", [](Pop3Settings& s, TlsSettings&) { s.password = QStringLiteral("pw\nDELE 1"); }, MailError::Kind::Usage},
    };
    // A single server serves all rows, and none of them may get as far as its login script.
    FakeMailServer server(Pop3Login());
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        Pop3Settings settings = Pop3SettingsFor(server);
        TlsSettings tls;
        // The spoiler edits local copies, so each row starts from the server's unspoiled settings.
        row.spoil(settings, tls);
        Pop3Client client;
        client.configure(settings, tls);
        try {
            client.connect();
            ADD_FAILURE() << "connected";
        } catch (const MailError& error) {
            EXPECT_EQ(error.kind(), row.kind) << error.what();
        }
        EXPECT_FALSE(client.connected());
    }
    // This is checked after the loop, so it covers every row at once.
    EXPECT_EQ(server.connections(), 0);
}

TEST(Pop3Session, CallsOutOfOrderRaiseWithoutSendingAnything)
{
    // After the login, the script holds only DELE 2 and QUIT. Any command sent for the refused
    // calls below would break the script and show up in mismatch().
    FakeMailServer server(Pop3Login() + QList<FakeStep>{On("DELE 2", "+OK\r\n"), On("QUIT", "+OK\r\n", Then::Close)});
    Pop3Client client;
    client.configure(Pop3SettingsFor(server), {});
    EXPECT_THROW(client.messageCount(), MailError); // not connected
    client.disconnect();                             // safe when not connected

    client.connect();
    // Message numbers start at 1. Neither 0 nor -1 is scripted, so both calls must fail inside the
    // client.
    EXPECT_THROW(client.retrieve(0), MailError);
    EXPECT_THROW(client.deleteMessage(-1), MailError);
    // The server would refuse a message marked for deletion, ending the
    // session; the client refuses it itself and the session goes on.
    client.deleteMessage(2);
    EXPECT_THROW(client.retrieve(2), MailError);
    EXPECT_THROW(client.retrieveHeader(2), MailError);
    EXPECT_THROW(client.deleteMessage(2), MailError);
    // None of the local refusals ended the session.
    EXPECT_TRUE(client.connected());
    client.disconnect();
    ASSERT_TRUE(server.waitUntilDone(5000));
    EXPECT_EQ(server.mismatch(), QString());
}

} // namespace
} // namespace mox::test
