// "Test connection" and "Send Test Message" of the system mail settings
// against the loopback mail rig.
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

    void usePop3(const QString& user, const QString& password)
    {
        const MailRig& rig = MailRig::instance();
        db.exec(QStringLiteral("UPDATE TBLSETUP SET POP3SERVER = '%1', POP3PORTNO = %2, POP3USERNAME = '%3', "
                               "POP3PWD = '%4', POP3AUTH = 1, POP3SSL = 1")
                    .arg(rig.host())
                    .arg(rig.pop3Port())
                    .arg(user, password));
    }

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

TEST_F(SettingsMailTests, TestConnectionShowsTheServersRefusal)
{
    MOX_REQUIRE_RIG();
    const RigUser responder = MailRig::instance().user("responder");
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
    rig.clearMailbox("subscriber");
    db.exec(QStringLiteral("UPDATE TBLSETUP SET SMTPSERVER = '%1', SMTPPORTNO = %2, SMTPAUTH = 1, SMTPSSL = 1")
                .arg(rig.host())
                .arg(rig.smtpPort()));
    TfrmSetupEmail window(db.dm());
    QStringList asked;
    window.InputBox = [&](const QString& title, const QString& prompt) -> std::optional<QString> {
        asked << title + "|" + prompt;
        return title == "Send email to" ? rig.user("subscriber").address : rig.user("responder").address;
    };
    window.btnSendTest->click();
    EXPECT_EQ(asked, QStringList({"Send email to|Please enter email to send to",
                                  "Email from|Please enter email address sending email: "}));
    EXPECT_EQ(onlyBoxText(), "Email message has been sent, please check your email inbox ");

    ASSERT_TRUE(rig.waitForMessages("subscriber", 1));
    const QString raw = QString::fromUtf8(rig.messages("subscriber").first()).replace("\r\n", "\n");
    const qsizetype split = raw.indexOf("\n\n");
    ASSERT_GT(split, 0);
    const QString header = raw.left(split);
    const QString body = raw.mid(split + 2);
    EXPECT_TRUE(header.contains("\nSubject: Test email from Velmora Auto-responder\n")) << header.toStdString();
    EXPECT_TRUE(header.contains("From: Velmora Autoresponder <responder@rig.test>")) << header.toStdString();
    EXPECT_TRUE(header.contains("Reply-To: responder@rig.test")) << header.toStdString();
    EXPECT_TRUE(header.contains("To: subscriber@rig.test")) << header.toStdString();
    EXPECT_TRUE(body.startsWith("Welcome to Velmora Auto-responder\n"
                                "If you have received this email then your SMTP settings are correct\n"
                                "Thank you for using Velmora Auto-Responder\n"
                                " \n"
                                "Velmora- "))
        << body.toStdString();
}

} // namespace
} // namespace mox::test
