// Faults of a mail server: every one ends in a MailError within the time-out,
// never a hang, a crash or a silent success, and leaves the client
// disconnected without a second connection behind its back. (A clean refusal
// of one message keeps the session: see Pop3FakeServerTest.)
#include "FakeSessions.h"

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>

namespace mox::test {
namespace {

using Then = FakeStep::Then;
using Kind = MailError::Kind;

enum class Operation { Pop3Connect, Count, Header, Retrieve, Delete, SmtpConnect, Send };

struct Fault {
    const char* name;
    Operation operation;
    QList<FakeStep> script; // after the login, except for the connect operations
    Kind kind;
    const char* text = nullptr; // exact error text where the server's reply is expected
    Pop3AuthType auth = Pop3AuthType::UserPass;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Fault& value, std::ostream* out) { *out << value.name; }

QList<FakeStep> SmtpUntilData()
{
    return SmtpLogin() + QList<FakeStep>{On("MAIL FROM", "250 2.1.0 Ok\r\n"), On("RCPT TO", "250 2.1.5 Ok\r\n")};
}

QList<FakeStep> FullScript(const Fault& fault)
{
    switch (fault.operation) {
    case Operation::Pop3Connect:
    case Operation::SmtpConnect:
        return fault.script;
    case Operation::Send:
        return SmtpUntilData() + fault.script;
    default:
        return Pop3Login() + fault.script;
    }
}

const QByteArray Pop3Greeting = "+OK fake POP3 ready\r\n";
const QByteArray Pop3Capabilities = "+OK\r\nUSER\r\n.\r\n";
// retrieve() asks for the size before RETR.
const FakeStep Listed = On("LIST 1", "+OK 1 400\r\n");

const Fault Faults[] = {
    // A refusal with more after it leaves the dialogue out of step.
    {"RetrRefusedOutOfStep", Operation::Retrieve,
     {Listed, On("RETR 1", "-ERR There is no message 1.\r\nSubject: stray\r\n")},
     Kind::ServerReply, "-ERR There is no message 1."},
    {"RefusalCutOff", Operation::Delete, {On("DELE 1", "-ERR Message is loc", Then::Close)}, Kind::Connection},
    {"LoginRefused", Operation::Pop3Connect,
     {Send(Pop3Greeting), On("CAPA", Pop3Capabilities), On("USER", "+OK\r\n"),
      On("PASS", "-ERR [AUTH] Authentication failed.\r\n"), On("QUIT", "+OK\r\n", Then::Close)},
     Kind::ServerReply, "-ERR [AUTH] Authentication failed."},
    {"SaslNotOffered", Operation::Pop3Connect,
     {Send(Pop3Greeting), On("CAPA", Pop3Capabilities), On("QUIT", "+OK\r\n", Then::Close)},
     Kind::Usage, nullptr, Pop3AuthType::Sasl},
    {"ApopWithoutTimestamp", Operation::Pop3Connect,
     {Send(Pop3Greeting), On("CAPA", Pop3Capabilities), On("QUIT", "+OK\r\n", Then::Close)},
     Kind::Usage, nullptr, Pop3AuthType::Apop},
    {"DroppedInTheMiddleOfALine", Operation::Retrieve,
     {Listed, On("RETR 1", "+OK 400 octets\r\nSubject: half\r\nFrom: a@ri", Then::Close)}, Kind::Connection},
    {"DroppedAfterWholeLines", Operation::Retrieve,
     {Listed, On("RETR 1", "+OK 400 octets\r\nSubject: half\r\n\r\nfirst line\r\n", Then::Close)}, Kind::Connection},
    {"DroppedBeforeTheReply", Operation::Count, {On("STAT", "", Then::Close)}, Kind::Connection},
    {"StalledBeforeTheReply", Operation::Retrieve, {Listed, On("RETR 1", "", Then::Stall)}, Kind::Timeout},
    {"StalledInTheMiddleOfAReply", Operation::Retrieve,
     {Listed, On("RETR 1", "+OK\r\nSubject: slow\r\n", Then::Stall)}, Kind::Timeout},
    {"StalledGreeting", Operation::Pop3Connect, {Send("", Then::Stall)}, Kind::Timeout},
    {"OverLongLine", Operation::Count, {On("STAT", "+OK " + QByteArray(100000, '9') + "\r\n")}, Kind::Protocol},
    {"LongLineUnderLibcurlsOwnLimit", Operation::Count,
     {On("STAT", "+OK 1 " + QByteArray(3000, 'x') + "\r\n")}, Kind::Protocol},
    {"MalformedStatusLine", Operation::Count, {On("STAT", "200 OK\r\n")}, Kind::Protocol},
    {"MultiLineReplyWithoutProperEnd", Operation::Header,
     {On("TOP 1 0", "+OK\r\nSubject: x\n.\n", Then::Stall)}, Kind::Timeout},
    {"SmtpMalformedMultiLineReply", Operation::SmtpConnect,
     {Send("220 fake ESMTP\r\n"), On("EHLO", "250-fake\r\nPIPELINING\r\n250 8BITMIME\r\n")}, Kind::Protocol},
    {"SmtpGreetingRefused", Operation::SmtpConnect,
     {Send("554 5.3.2 No service for you\r\n"), On("QUIT", "221 Bye\r\n", Then::Close)},
     Kind::ServerReply, "554 5.3.2 No service for you"},
    {"SmtpDataRefused", Operation::Send,
     {OnData("554 5.7.1 Message rejected\r\n"), On("QUIT", "221 Bye\r\n", Then::Close)},
     Kind::ServerReply, "554 5.7.1 Message rejected"},
    {"SmtpStalledAfterData", Operation::Send, {OnData("", Then::Stall)}, Kind::Timeout},
    {"SmtpDroppedAfterData", Operation::Send, {OnData("", Then::Close)}, Kind::Connection},
    // Hostile servers: endless data, a reply dripped slower than the command
    // may take, a reply that never ends.
    {"EndlessMessage", Operation::Retrieve,
     {Listed, Flood("RETR 1", "+OK\r\n", "Filler: " + QByteArray(1000, 'x') + "\r\n")}, Kind::TooLarge},
    {"EndlessHeader", Operation::Header,
     {Flood("TOP 1 0", "+OK\r\n", "X-Filler: " + QByteArray(100, 'x') + "\r\n")}, Kind::TooLarge},
    // A whole message, but one byte every 40 ms: about 6 s.
    {"MessageDrippedPastTheDeadline", Operation::Retrieve,
     {Listed, Drip("RETR 1", "+OK\r\nSubject: drip\r\n\r\n" + QByteArray(120, 'd') + "\r\n.\r\n", 40)},
     Kind::Timeout},
    {"SmtpEndlessReply", Operation::SmtpConnect,
     {Send("220 fake ESMTP\r\n"), Flood("EHLO", "250-fake\r\n", "250-" + QByteArray(1000, 'x') + "\r\n")},
     Kind::Protocol},
};

// Small caps keep the endless cases short; no ordinary case comes near them.
constexpr qsizetype SmallHeaderLimit = 4 * 1024;
constexpr qsizetype SmallMessageLimit = 64 * 1024;

class ServerFault : public ::testing::TestWithParam<Fault> {};

TEST_P(ServerFault, EndsInMailErrorAndLeavesTheClientDisconnected)
{
    const Fault& fault = GetParam();
    FakeMailServer server(FullScript(fault));
    const bool smtp = fault.operation == Operation::SmtpConnect || fault.operation == Operation::Send;
    Pop3Client pop3;
    SmtpClient smtp3;
    UseShortTimeouts(pop3);
    UseShortTimeouts(smtp3);
    pop3.setSizeLimits(SmallHeaderLimit, SmallMessageLimit);
    Pop3Settings pop3Settings = Pop3SettingsFor(server);
    pop3Settings.authType = fault.auth;
    pop3.configure(pop3Settings, {});
    smtp3.configure(SmtpSettingsFor(server), {});
    MailClient& client = smtp ? static_cast<MailClient&>(smtp3) : static_cast<MailClient&>(pop3);

    try {
        switch (fault.operation) {
        case Operation::Pop3Connect: pop3.connect(); break;
        case Operation::SmtpConnect: smtp3.connect(); break;
        case Operation::Send:
            smtp3.connect();
            smtp3.send(QStringLiteral("responder@rig.test"), {QStringLiteral("bob@rig.test")},
                       "Subject: fault\r\n\r\nbody\r\n");
            break;
        default:
            pop3.connect();
            if (fault.operation == Operation::Count)
                pop3.messageCount();
            else if (fault.operation == Operation::Header)
                pop3.retrieveHeader(1);
            else if (fault.operation == Operation::Retrieve)
                pop3.retrieve(1);
            else
                pop3.deleteMessage(1);
        }
        FAIL() << "no error";
    } catch (const MailError& error) {
        EXPECT_EQ(error.kind(), fault.kind) << error.what();
        if (fault.text) {
            EXPECT_STREQ(error.what(), fault.text);
        }
    }
    EXPECT_FALSE(client.connected());
    // The session is over: no command reconnects behind the caller's back.
    if (smtp)
        EXPECT_THROW(smtp3.send(QStringLiteral("a@rig.test"), {QStringLiteral("b@rig.test")}, "x"), MailError);
    else
        EXPECT_THROW(pop3.messageCount(), MailError);
    client.disconnect();
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.mismatch(), QString());
}

INSTANTIATE_TEST_SUITE_P(Faults, ServerFault, ::testing::ValuesIn(Faults),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// Abort while the server says nothing or drips its reply: the callback is
// polled, its "true" ends the command at once (the time-outs and the deadline
// are far away) and drops the connection.
struct AbortCase {
    const char* name;
    bool duringConnect;
    QList<FakeStep> script;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const AbortCase& value, std::ostream* out) { *out << value.name; }

const AbortCase AbortCases[] = {
    {"DuringConnect", true, {Send(Pop3Greeting.left(3), Then::Stall)}},
    {"DuringRetrieve", false, Pop3Login() + QList<FakeStep>{Listed, On("RETR 1", "", Then::Stall)}},
    // A byte every 100 ms keeps the idle time-out from ever firing.
    {"DuringDrip", false,
     Pop3Login() + QList<FakeStep>{Listed, Drip("RETR 1", "+OK\r\nSubject: " + QByteArray(400, 'd'), 100)}},
};

class AbortWhileStalled : public ::testing::TestWithParam<AbortCase> {};

TEST_P(AbortWhileStalled, EndsTheCommandAndDisconnects)
{
    const AbortCase& abortCase = GetParam();
    FakeMailServer server(abortCase.script);
    Pop3Client client;
    client.setTimeouts(std::chrono::seconds(30), std::chrono::seconds(30));
    client.configure(Pop3SettingsFor(server), {});
    if (!abortCase.duringConnect)
        client.connect();

    int polls = 0;
    const auto start = std::chrono::steady_clock::now();
    client.setAbortCallback([&] {
        ++polls;
        return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300);
    });
    try {
        if (abortCase.duringConnect)
            client.connect();
        else
            client.retrieve(1);
        FAIL() << "no error";
    } catch (const MailError& error) {
        EXPECT_EQ(error.kind(), Kind::Aborted) << error.what();
        EXPECT_STREQ(error.what(), "Aborted.");
    }
    // Loose: the point is "not at a time-out 30 s away".
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_GT(polls, 1);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(server.connections(), 1);
}

INSTANTIATE_TEST_SUITE_P(Abort, AbortWhileStalled, ::testing::ValuesIn(AbortCases),
                         [](const ::testing::TestParamInfo<AbortCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace mox::test
