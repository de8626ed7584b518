// The response editor's test message through the loopback mail rig: it
// arrives with the placeholders as typed and the editor's header lines.
#include "MailRig.h"
#include "TestDatabase.h"

#include "MessageBox.h"
#include "ufrmResponsetxt.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QToolButton>

namespace mox::test {
namespace {

// Sends the editor's test message through the rig's SMTP port using row 5's sender and server,
// then checks the raw message alice receives.
TEST(ResponseEditorRig, TheTestMessageArrivesWithItsPlaceholdersUnmerged)
{
    MOX_REQUIRE_RIG();
    QStringList shown;
    // Each box is recorded as its instruction and content joined together, and answered Ok.
    const MessageBoxResponder previous = SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        shown << request.instruction + request.content;
        return int(MsgResult::Ok);
    });
    TestDatabase db;
    const MailRig& rig = MailRig::instance();
    const RigUser responder = rig.user("responder");
    const RigUser alice = rig.user("alice");
    rig.clearMailbox("alice");
    // This company name would appear in the message if the placeholders were merged.
    db.exec("UPDATE TBLSETUP SET COMPANYNAME = 'Not merged Ltd'");
    // Both strings fill %1 and %2 in one call, and the port then fills %3.
    db.exec(QStringLiteral("INSERT INTO TBLAUTORESPONSE (ID, TITLE, FROMEMAIL, FROMNAME, SMTPSERVER, SMTPPORTNO, "
                           "SMTPAUTH, SMTPSSL) VALUES (5, 'Rig', '%1', 'Rig news', '%2', %3, 1, 1)")
                .arg(responder.address, rig.host())
                .arg(rig.smtpPort()));
    {
        TfrmReponsetxt window(db.dm());
        window.FollowUpNo = 1;
        ASSERT_TRUE(window.OpenMessage(5));
        window.message().setValue("TXTHTML", "<html><body><p>Hi [FIRSTNAME], from [*Your Company Name]</p>"
                                             "</body></html>");
        window.memPlain->setPlainText("Hi [FIRSTNAME]\r\n&lt;*Your Company Name&gt;");
        // Marking the document modified makes the plain text count as an edit, as typing would.
        window.memPlain->document()->setModified(true);
        window.InputBox = [&](const QString&, const QString&) { return std::optional<QString>(alice.address); };
        window.btnTestEmail->click();
    }
    SetMessageBoxResponder(previous);
    EXPECT_EQ(shown, QStringList({"Email sent to " + alice.address}));
    ASSERT_TRUE(rig.waitForMessages("alice", 1));
    const QByteArray raw = rig.messages("alice").first();
    // The header carries the address given to the input box.
    EXPECT_TRUE(raw.contains("mox_Dest_Email: " + alice.address.toUtf8())) << raw.toStdString();
    EXPECT_TRUE(raw.contains("Hi [FIRSTNAME], from [*Your Company Name]")) << raw.toStdString();
    EXPECT_TRUE(raw.contains("&lt;*Your Company Name&gt;")) << raw.toStdString();
    // The company name is absent, so no placeholder was merged.
    EXPECT_FALSE(raw.contains("Not merged Ltd"));
}

} // namespace
} // namespace mox::test
