// The SMTP client against a scripted server: log-in checked by connect(),
// envelope and data as sent, several messages on one connection, addresses
// that could smuggle commands refused, a message counted as sent exactly when
// the server's final reply to its data has come.
#include "FakeSessions.h"

#include <gtest/gtest.h>

namespace mox::test {
namespace {

using Then = FakeStep::Then;

// The script is consumed step by step, so it also fixes the order of commands: greeting, EHLO,
// AUTH PLAIN and its base64 answer, a NOOP before any envelope, two envelopes with their data,
// then QUIT, all on one connection.
TEST(SmtpSession, LogsInSendsEachMessageOnTheSameConnectionAndQuits)
{
    // base64 of "\0bob\0" + password
    const QByteArray plainResponse = QByteArray("\0bob\0", 5).append(FakePassword).toBase64();
    FakeMailServer server({Send("220 fake ESMTP\r\n"),
                           On("EHLO", "250-fake\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n"),
                           On("AUTH PLAIN", "334 \r\n"),
                           On(plainResponse, "235 2.7.0 Authentication successful\r\n"),
                           On("NOOP", "250 2.0.0 Ok\r\n"),
                           On("MAIL FROM:<responder@rig.test>", "250 2.1.0 Ok\r\n"),
                           On("RCPT TO:<bob@rig.test>", "250 2.1.5 Ok\r\n"),
                           On("RCPT TO:<alice@rig.test>", "250 2.1.5 Ok\r\n"),
                           OnData("250 2.0.0 Ok: queued as A1\r\n"),
                           On("MAIL FROM:<>", "250 2.1.0 Ok\r\n"),
                           On("RCPT TO:<bob@rig.test>", "250 2.1.5 Ok\r\n"),
                           OnData("250 2.0.0 Ok: queued as A2\r\n"),
                           On("QUIT", "221 2.0.0 Bye\r\n", Then::Close)});
    // A fresh client against the script; short timeouts keep a mismatch from stalling the test.
    SmtpClient client;
    UseShortTimeouts(client);
    // The recorder keeps every report of the client, so the checks at the end can prove that
    // neither the password nor its base64 form was ever written out.
    Recorder recorder;
    recorder.listenTo(client);
    SmtpSettings settings = SmtpSettingsFor(server);
    settings.authType = SmtpAuthType::Default;
    // The trailing blank must be dropped: the AUTH PLAIN answer the script waits for is built from
    // "bob" alone, so an untrimmed name would not match and the login would fail.
    settings.userName = QStringLiteral("bob ");
    settings.password = QString::fromLatin1(FakePassword);
    // The TLS settings are left empty; the EHLO reply in the script offers no STARTTLS.
    client.configure(settings, {});

    // When connect() returns, the whole login has been run against the script, so connected()
    // reports a checked session and not merely an open socket.
    client.connect();
    EXPECT_TRUE(client.connected());
    // Bare LF line ends become CRLF; a line starting with a dot survives.
    client.send(QStringLiteral("responder@rig.test"),
                {QStringLiteral("bob@rig.test"), QStringLiteral("<alice@rig.test>")},
                "Subject: one\n\n.leading dot\nlast line without end");
    // This message already ends its lines with CRLF, so the server must receive it byte for byte
    // as given, with no extra line end added.
    client.send(QString(), {QStringLiteral("bob@rig.test")}, "Subject: two\r\n\r\nbody\r\n");
    // disconnect() sends QUIT; the script answers 221 and then closes its side.
    client.disconnect();
    EXPECT_FALSE(client.connected());

    // Waits up to 5000 ms for the script to run out; an empty mismatch() means every line the
    // client sent matched its step, and one connection proves both messages shared it.
    ASSERT_TRUE(server.waitUntilDone(5000));
    EXPECT_EQ(server.mismatch(), QString());
    EXPECT_EQ(server.connections(), 1);
    ASSERT_EQ(server.messages().size(), 2);
    // Each bare LF has become CRLF, the unterminated last line has gained one, and the line that
    // starts with a dot arrives exactly as it was written.
    EXPECT_EQ(server.messages()[0], QByteArray("Subject: one\r\n\r\n.leading dot\r\nlast line without end\r\n"));
    EXPECT_EQ(server.messages()[1], QByteArray("Subject: two\r\n\r\nbody\r\n"));
    // The first check looks for the password itself, the second for the AUTH PLAIN argument,
    // printing everything recorded when it fails.
    EXPECT_FALSE(recorder.all().contains(QLatin1String(FakePassword)));
    EXPECT_FALSE(recorder.all().contains(QString::fromLatin1(plainResponse))) << recorder.all().toStdString();
    EXPECT_TRUE(recorder.progress.contains(QStringLiteral("SMTP: Message sent.")));
}

// The script ends with the login and its NOOP and then accepts only QUIT, so any MAIL FROM or RCPT
// sent for a bad row would show up as a mismatch.
TEST(SmtpSession, AddressesThatCouldSmuggleCommandsAreRefusedBeforeSending)
{
    FakeMailServer server(SmtpLogin() + QList<FakeStep>{On("QUIT", "221 Bye\r\n", Then::Close)});
    SmtpClient client;
    UseShortTimeouts(client);
    client.configure(SmtpSettingsFor(server), {});
    client.connect();

    // Rows, in order: a CRLF followed by a second command, a closing bracket followed by an ESMTP
    // parameter, an LF in the sender, a blank inside the address, an empty recipient, and no
    // recipient at all.
    const struct {
        QString from;
        QStringList to;
    } table[] = {
        {QStringLiteral("responder@rig.test"), {QStringLiteral("bob@rig.test\r\nRCPT TO:<evil@rig.test>")}},
        {QStringLiteral("responder@rig.test"), {QStringLiteral("bob@rig.test> NOTIFY=NEVER")}},
        {QStringLiteral("responder@rig.test\nRSET"), {QStringLiteral("bob@rig.test")}},
        {QStringLiteral("responder@rig.test"), {QStringLiteral("bob smith@rig.test")}},
        {QStringLiteral("responder@rig.test"), {QString()}},
        {QStringLiteral("responder@rig.test"), {}},
    };
    // Every row runs on the same session, which works only because each refusal leaves the
    // connection open.
    for (const auto& row : table) {
        SCOPED_TRACE((row.from + QStringLiteral(" -> ") + row.to.join(QLatin1Char(','))).toStdString());
        try {
            // Each row must be refused as a Usage error before anything is written to the server.
            client.send(row.from, row.to, "Subject: x\r\n\r\nx\r\n");
            // Reached only when send() returned normally for an address it should have refused.
            ADD_FAILURE() << "sent";
        } catch (const MailError& error) {
            EXPECT_EQ(error.kind(), MailError::Kind::Usage) << error.what();
        }
        EXPECT_TRUE(client.connected());
    }
    client.disconnect();
    ASSERT_TRUE(server.waitUntilDone(5000));
    EXPECT_EQ(server.mismatch(), QString()) << "only QUIT may follow the NOOP";
}

// The step matches any AUTH line, so the test holds whichever of the offered mechanisms the client
// picks; the 535 reply must end connect() with a ServerReply error whose text is the reply line
// without its CRLF.
TEST(SmtpSession, ConnectFailsWithTheServersTextWhenTheLoginIsRefused)
{
    FakeMailServer server({Send("220 fake ESMTP\r\n"), On("EHLO", "250-fake\r\n250 AUTH LOGIN PLAIN\r\n"),
                           On("AUTH", "535 5.7.8 Error: authentication failed: authentication failure\r\n"),
                           On("QUIT", "221 Bye\r\n", Then::Close)});
    SmtpClient client;
    UseShortTimeouts(client);
    SmtpSettings settings = SmtpSettingsFor(server);
    settings.authType = SmtpAuthType::Default;
    settings.userName = QStringLiteral("bob");
    settings.password = QStringLiteral("wrong");
    client.configure(settings, {});
    try {
        client.connect();
        FAIL() << "connected";
    } catch (const MailError& error) {
        EXPECT_EQ(error.kind(), MailError::Kind::ServerReply);
        EXPECT_STREQ(error.what(), "535 5.7.8 Error: authentication failed: authentication failure");
    }
    // A refused login leaves the client disconnected, not half connected.
    EXPECT_FALSE(client.connected());
}

// EHLO lists no STARTTLS, so with UseRequireTls connect() must throw a Tls error rather than go on
// in clear.
TEST(SmtpSession, RequiredTlsThatTheServerDoesNotOfferFailsConnect)
{
    FakeMailServer server({Send("220 fake ESMTP\r\n"), On("EHLO", "250-fake\r\n250 8BITMIME\r\n"),
                           On("QUIT", "221 Bye\r\n", Then::Close)});
    SmtpClient client;
    UseShortTimeouts(client);
    SmtpSettings settings = SmtpSettingsFor(server);
    settings.tlsUse = TlsUse::UseRequireTls;
    client.configure(settings, {});
    try {
        client.connect();
        FAIL() << "connected without TLS";
    } catch (const MailError& error) {
        EXPECT_EQ(error.kind(), MailError::Kind::Tls) << error.what();
    }
    EXPECT_FALSE(client.connected());
}

TEST(SmtpSession, RecipientsRefusedInAMultiLineReplyGiveTheWholeReply)
{
    FakeMailServer server(SmtpLogin()
                          + QList<FakeStep>{On("MAIL FROM", "250 2.1.0 Ok\r\n"),
                                            On("RCPT", "550-5.1.1 <nobody@elsewhere.test>: Recipient address\r\n"
                                                       "550 5.1.1 rejected: User unknown\r\n"),
                                            On("QUIT", "221 Bye\r\n", Then::Close)});
    SmtpClient client;
    UseShortTimeouts(client);
    client.configure(SmtpSettingsFor(server), {});
    client.connect();
    try {
        client.send(QStringLiteral("responder@rig.test"), {QStringLiteral("nobody@elsewhere.test")}, "Subject: x\r\n\r\n");
        FAIL() << "sent";
    } catch (const MailError& error) {
        EXPECT_EQ(error.kind(), MailError::Kind::ServerReply);
        EXPECT_STREQ(error.what(), "550 5.1.1 <nobody@elsewhere.test>: Recipient address 5.1.1 rejected: User unknown");
    }
    // After the refusal the session is over and, since mismatch() stays empty with QUIT as the
    // last step, it was ended with QUIT.
    EXPECT_FALSE(client.connected());
    ASSERT_TRUE(server.waitUntilDone(5000));
    EXPECT_EQ(server.mismatch(), QString());
}

// The server's 250 to the data is the moment the message is the server's:
// a close after it must not turn the send into a failure (the message would
// go out twice), and a close before it must not pass for a success.
TEST(SmtpSession, MessageCountsAsSentExactlyWhenTheFinalReplyToItsDataHasCome)
{
    // Large enough that the client is still sending when a cut comes.
    QByteArray message = "Subject: big\r\n\r\n";
    // 4000 lines of 70 bytes plus CRLF give 288000 bytes, 288016 with the 16-byte header, enough
    // that the client is still writing when OnDataCut(10) closes.
    for (int line = 0; line < 4000; ++line)
        message += QByteArray(70, 'b') + "\r\n";

    // Each row supplies the step after RCPT TO; sent is true only for the row in which the full
    // 250 line arrives before the close.
    const struct {
        const char* what;
        FakeStep data;
        bool sent;
    } table[] = {
        {"closed right after the 250", OnData("250 2.0.0 Ok: queued as A1\r\n", Then::Close), true},
        {"closed right after the 354", On("DATA", "354 End data with <CR><LF>.<CR><LF>\r\n", Then::Close), false},
        {"closed in the middle of the data", OnDataCut(10), false},
        {"closed after the data without a reply", OnData("", Then::Close), false},
        {"closed inside the 250 line", OnData("250 2.0.0 Ok: que", Then::Close), false},
    };
    // A new server, client and recorder per row, because every row ends its session for good.
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        FakeMailServer server(SmtpLogin()
                              + QList<FakeStep>{On("MAIL FROM", "250 2.1.0 Ok\r\n"),
                                                On("RCPT TO", "250 2.1.5 Ok\r\n"), row.data});
        SmtpClient client;
        UseShortTimeouts(client);
        Recorder recorder;
        recorder.listenTo(client);
        client.configure(SmtpSettingsFor(server), {});
        client.connect();
        try {
            client.send(QStringLiteral("responder@rig.test"), {QStringLiteral("bob@rig.test")}, message);
            // Reached only when send() returned; that must happen just for the row that expects a
            // sent message, and the "Message sent." report must come with it.
            EXPECT_TRUE(row.sent) << "counted as sent";
            EXPECT_TRUE(recorder.progress.contains(QStringLiteral("SMTP: Message sent.")));
        } catch (const MailError& error) {
            // A failed send must be a Connection error and leave the client disconnected.
            EXPECT_FALSE(row.sent) << error.what();
            EXPECT_EQ(error.kind(), MailError::Kind::Connection) << error.what();
            EXPECT_FALSE(client.connected());
        }
        // Whatever came before, the session is over: the next message fails
        // without a second connection, and ending the session raises nothing.
        EXPECT_THROW(client.send(QStringLiteral("responder@rig.test"), {QStringLiteral("bob@rig.test")}, "x"),
                     MailError);
        // Ending a session that is already over must not throw.
        client.disconnect();
        EXPECT_FALSE(client.connected());
        ASSERT_TRUE(server.waitUntilDone(5000));
        EXPECT_EQ(server.mismatch(), QString());
        // Still one connection: the failed follow-up send did not reconnect.
        EXPECT_EQ(server.connections(), 1);
        // Only in the sent row does the server hold a message, equal byte for byte to what was
        // passed, since it already uses CRLF.
        if (row.sent) {
            ASSERT_EQ(server.messages().size(), 1);
            EXPECT_EQ(server.messages().first(), message);
        }
    }
}

} // namespace
} // namespace mox::test
