// "Test connection" and "Send Test Message" of the system mail settings
// against the loopback mail rig, and against a scripted server for what the
// rig never does (a server that offers no TLS).
#include "FakeMailServer.h"
#include "MailRig.h"
#include "MenuFixture.h"
#include "TestDatabase.h"

#include "MessageBox.h"
#include "ufrmSetupEmail.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace mox::test {
namespace {

// Gives each test its own database and a responder that records each box and answers OK; the
// destructor restores the previous responder.
class SettingsMailTests : public ::testing::Test {
protected:
    SettingsMailTests()
    {
        previous_ = SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.append(request);
            return MsgResult::Ok;
        });
    }
    ~SettingsMailTests() override { SetMessageBoxResponder(previous_); }

    // POP3SSL: 1 no TLS, 4 explicit TLS (when offered).
    void usePop3(const QString& user, const QString& password, int tlsSetting = 1)
    {
        const MailRig& rig = MailRig::instance();
        usePop3At(rig.host(), rig.pop3Port(), user, password, tlsSetting);
    }

    void usePop3At(const QString& host, int port, const QString& user, const QString& password, int tlsSetting)
    {
        // Writes the POP3 settings straight into TBLSETUP with POP3AUTH = 1; `.arg(user,
        // password)` fills %3 and %4 in one call.
        db.exec(QStringLiteral("UPDATE TBLSETUP SET POP3SERVER = '%1', POP3PORTNO = %2, POP3USERNAME = '%3', "
                               "POP3PWD = '%4', POP3AUTH = 1, POP3SSL = %5")
                    .arg(host)
                    .arg(port)
                    .arg(user, password)
                    .arg(tlsSetting));
    }

    // Expects exactly one box, an OK-only information box, and returns its text; with no box it
    // returns an empty string, so the caller's comparison fails instead of reading past the list.
    QString onlyBoxText()
    {
        EXPECT_EQ(boxes.size(), 1);
        if (boxes.isEmpty())
            return {};
        EXPECT_EQ(boxes.first().buttons, MsgButtons(MsgButton::Ok));
        EXPECT_EQ(boxes.first().icon, MsgIcon::Information);
        return boxes.first().content;
    }

    TestDatabase db;
    QList<MessageBoxRequest> boxes;

private:
    MessageBoxResponder previous_;
};

TEST_F(SettingsMailTests, TestConnectionReportsSuccess)
{
    MOX_REQUIRE_RIG();
    const RigUser responder = MailRig::instance().user("responder");
    usePop3(responder.login, responder.password);
    TfrmSetupEmail window(db.dm());
    window.btnConnect->click();
    EXPECT_EQ(onlyBoxText(), "Connection made successfully to POP3 Server");
}

TEST_F(SettingsMailTests, TestConnectionWithTlsTakenWhereOfferedHasNoNote)
{
    MOX_REQUIRE_RIG();
    const RigUser responder = MailRig::instance().user("responder");
    usePop3(responder.login, responder.password, 4); // the rig offers STLS
    TfrmSetupEmail window(db.dm());
    window.btnConnect->click();
    EXPECT_EQ(onlyBoxText(), "Connection made successfully to POP3 Server");
}

// Explicit TLS against a server that offers none: the test still succeeds,
// and its result says the login went out in clear.
TEST_F(SettingsMailTests, ResultsSayWhenTheLoginWentOutUnencrypted)
{
    using test::On;
    using test::OnData;
    using test::Send;
    using Then = test::FakeStep::Then;
    // The note expected at the end of both results; it names the host taken from the settings.
    const QString note = QStringLiteral("\nTLS was not offered by 127.0.0.1; the login was sent unencrypted");
    {
        // Scripted POP3 dialogue whose CAPA reply lists only USER and no STLS, so the explicit TLS
        // setting 4 finds nothing to take up.
        test::FakeMailServer server({Send("+OK ready\r\n"), On("CAPA", "+OK\r\nUSER\r\n.\r\n"),
                                     On("USER carol", "+OK\r\n"), On("PASS carol-pw", "+OK\r\n"),
                                     On("QUIT", "+OK\r\n", Then::Close)});
        usePop3At(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("carol"), QStringLiteral("carol-pw"), 4);
        TfrmSetupEmail window(db.dm());
        window.btnConnect->click();
        EXPECT_EQ(onlyBoxText(), "Connection made successfully to POP3 Server" + note);
        // The server must report no mismatch against its script.
        EXPECT_EQ(server.mismatch(), QString());
    }
    // Cleared so that onlyBoxText() sees only the SMTP result.
    boxes.clear();
    {
        // AUTH PLAIN payload of NUL, user, NUL, password: 1 + 5 + 1 + 8 = 15 bytes. The explicit
        // length is needed because the literal would otherwise end at its first NUL.
        const QByteArray login = QByteArray("\0carol\0carol-pw", 15).toBase64();
        // The EHLO reply offers AUTH PLAIN but no STARTTLS; after the empty 334 challenge, the
        // server accepts only the base64 login above.
        test::FakeMailServer server({Send("220 fake ESMTP\r\n"), On("EHLO", "250-fake\r\n250 AUTH PLAIN\r\n"),
                                     On("AUTH PLAIN", "334 \r\n"), On(login, "235 2.7.0 Ok\r\n"),
                                     On("NOOP", "250 2.0.0 Ok\r\n"), On("MAIL FROM", "250 2.1.0 Ok\r\n"),
                                     On("RCPT TO", "250 2.1.5 Ok\r\n"), OnData("250 2.0.0 Ok: queued\r\n"),
                                     On("QUIT", "221 Bye\r\n", Then::Close)});
        db.exec(QStringLiteral("UPDATE TBLSETUP SET SMTPSERVER = '127.0.0.1', SMTPPORTNO = %1, SMTPAUTH = 2, "
                               "SMTPUSERNAME = 'carol', SMTPPWD = 'carol-pw', SMTPSSL = 4")
                    .arg(server.port()));
        TfrmSetupEmail window(db.dm());
        // Both prompts get the same address.
        window.InputBox = [](const QString&, const QString&) -> std::optional<QString> {
            return QStringLiteral("carol@fake.test");
        };
        window.btnSendTest->click();
        // The success text keeps its trailing space, so the note follows it.
        EXPECT_EQ(onlyBoxText(), "Email message has been sent, please check your email inbox " + note);
        EXPECT_EQ(server.mismatch(), QString());
    }
}

TEST_F(SettingsMailTests, TestConnectionShowsTheServersRefusal)
{
    MOX_REQUIRE_RIG();
    const RigUser responder = MailRig::instance().user("responder");
    // The wrong password makes the server refuse, and the box is expected to carry the server's
    // reply.
    usePop3(responder.login, "wrong-secret");
    TfrmSetupEmail window(db.dm());
    window.btnConnect->click();
    const QString text = onlyBoxText();
    EXPECT_NE(text, "Connection made successfully to POP3 Server");
    // Dovecot's own words.
    EXPECT_TRUE(text.contains("Authentication failed", Qt::CaseInsensitive)) << text.toStdString();
}

TEST_F(SettingsMailTests, TestConnectionUsesTheValuesJustTyped)
{
    MOX_REQUIRE_RIG();
    const RigUser responder = MailRig::instance().user("responder");
    usePop3(responder.login, "wrong-secret");
    TfrmSetupEmail window(db.dm());
    // selectAll() then keyClicks() replaces the wrong stored password in the field. Success shows
    // the test uses the field's value, and the query below shows the typed value was also written
    // to TBLSETUP.
    window.edtPop3pwd->selectAll();
    QTest::keyClicks(window.edtPop3pwd, responder.password);
    window.btnConnect->click();
    EXPECT_EQ(onlyBoxText(), "Connection made successfully to POP3 Server");
    EXPECT_EQ(db.scalar("SELECT TRIM(POP3PWD) FROM TBLSETUP").toString(), responder.password);
}

TEST_F(SettingsMailTests, TestMessageArrivesWithItsSubjectAndLines)
{
    MOX_REQUIRE_RIG();
    const MailRig& rig = MailRig::instance();
    // Emptied first, so the wait for one message can only be satisfied by this test's mail.
    rig.clearMailbox("subscriber");
    db.exec(QStringLiteral("UPDATE TBLSETUP SET SMTPSERVER = '%1', SMTPPORTNO = %2, SMTPAUTH = 1, SMTPSSL = 1")
                .arg(rig.host())
                .arg(rig.smtpPort()));
    TfrmSetupEmail window(db.dm());
    QStringList asked;
    // Records each prompt as title|prompt, so both the order and the wording of the two prompts
    // are checked.
    window.InputBox = [&](const QString& title, const QString& prompt) -> std::optional<QString> {
        asked << title + "|" + prompt;
        return title == "Send email to" ? rig.user("subscriber").address : rig.user("responder").address;
    };
    window.btnSendTest->click();
    EXPECT_EQ(asked, QStringList({"Send email to|Please enter email to send to",
                                  "Email from|Please enter email address sending email: "}));
    EXPECT_EQ(onlyBoxText(), "Email message has been sent, please check your email inbox ");

    ASSERT_TRUE(rig.waitForMessages("subscriber", 1));
    // CRLF is turned into LF, then the message is split at the first blank line. For example, "A:
    // b\n\nbody" splits at 4, giving header "A: b" and body "body".
    const QString raw = QString::fromUtf8(rig.messages("subscriber").first()).replace("\r\n", "\n");
    const qsizetype split = raw.indexOf("\n\n");
    // Requires at least one header line before the blank line.
    ASSERT_GT(split, 0);
    const QString header = raw.left(split);
    const QString body = raw.mid(split + 2);
    // The newline on both sides means Subject must be a whole header line, and not the first one.
    EXPECT_TRUE(header.contains("\nSubject: Test email from Velmora Auto-responder\n")) << header.toStdString();
    EXPECT_TRUE(header.contains("From: Velmora Autoresponder <responder@rig.test>")) << header.toStdString();
    EXPECT_TRUE(header.contains("Reply-To: responder@rig.test")) << header.toStdString();
    EXPECT_TRUE(header.contains("To: subscriber@rig.test")) << header.toStdString();
    // Only the start of the body is checked; anything after "Velmora- " may vary.
    EXPECT_TRUE(body.startsWith("Welcome to Velmora Auto-responder\n"
                                "If you have received this email then your SMTP settings are correct\n"
                                "Thank you for using Velmora Auto-Responder\n"
                                " \n"
                                "Velmora- "))
        << body.toStdString();
}

} // namespace
} // namespace mox::test
