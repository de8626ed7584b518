// "Test connection" and "Send Test Message" of the auto-responder editor use
// the auto-responder's own accounts, against the loopback mail rig.
#include "MailRig.h"
#include "TestDatabase.h"

#include "MessageBox.h"
#include "ufrmAutoResponder.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

namespace mox::test {
namespace {

// Runs both buttons against one responder row that starts with the POP3 password 'wrong', while
// the settings row points at port 9. Success can only come from the row's host and ports and the
// password typed into the window.
TEST(ResponderMailTests, BothTestsUseTheResponderAccountsNotTheSettings)
{
    MOX_REQUIRE_RIG();
    QStringList shown;
    // Each box's content is recorded in order and answered Ok. The previous responder is kept so
    // it can be put back afterwards.
    const MessageBoxResponder previous = SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        shown << request.content;
        return int(MsgResult::Ok);
    });
    TestDatabase db;
    const MailRig& rig = MailRig::instance();
    const RigUser responder = rig.user("responder");
    const RigUser alice = rig.user("alice");
    rig.clearMailbox("alice");
    // The settings row points nowhere: only the auto-responder's own values
    // can reach the rig.
    db.exec("UPDATE TBLSETUP SET POP3SERVER = '127.0.0.1', POP3PORTNO = 9, SMTPSERVER = '127.0.0.1', SMTPPORTNO = 9");
    // Row 5 gets the rig's host for both servers, the rig's POP3 and SMTP ports, and the
    // responder's login. All authentication and SSL flags are 1.
    db.exec(QStringLiteral("INSERT INTO TBLAUTORESPONSE (ID, TITLE, POP3SERVER, POP3PORTNO, POP3USERNAME, POP3PWD, "
                           "POP3AUTH, POP3SSL, SMTPSERVER, SMTPPORTNO, SMTPAUTH, SMTPSSL) "
                           "VALUES (5, 'Rig', '%1', %2, '%3', 'wrong', 1, 1, '%1', %4, 1, 1)")
                .arg(rig.host())
                .arg(rig.pop3Port())
                .arg(responder.login)
                .arg(rig.smtpPort()));
    {
        TfrmAutoResponder window(db.dm());
        ASSERT_TRUE(window.OpenResponder(5));
        // The typed password is saved before the test runs.
        window.edtPop3pwd->setText(responder.password);
        // setText does not emit textEdited, so the signal is raised by hand to act as typing.
        window.edtPop3pwd->textEdited(responder.password);
        window.btnConnect->click();
        // Answers go out in the order the window asks for them, and the message is expected at
        // alice, the first answer.
        QStringList answers = {alice.address, responder.address};
        window.InputBox = [&](const QString&, const QString&) { return std::optional<QString>(answers.takeFirst()); };
        window.btnSendTest->click();
        window.btnCancel->click();
    }
    // Restored only after the window is destroyed, so boxes raised while it closes are still
    // recorded.
    SetMessageBoxResponder(previous);
    EXPECT_EQ(shown, QStringList({"Connection made successfully to POP3 Server",
                                  "Email message has been sent, please check your email inbox "}));
    ASSERT_TRUE(rig.waitForMessages("alice", 1));
    EXPECT_TRUE(rig.messages("alice").first().contains("Subject: Test email from Velmora Auto-responder"));
    // Cancel does not take back the password that was typed and saved.
    EXPECT_EQ(db.scalar("SELECT TRIM(POP3PWD) FROM TBLAUTORESPONSE WHERE ID = 5").toString(), responder.password);
}

} // namespace
} // namespace mox::test
