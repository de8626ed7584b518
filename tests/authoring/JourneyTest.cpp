// One user's journey through the windows, against the loopback mail rig:
// an empty database, a new auto-responder whose list table is made with
// the designer, two messages written through the follow-up window and the
// response editor, a subscription mailed to the auto-responder, and one
// processing pass that answers it. The test types no SQL.
#include "MailRig.h"
#include "TestDatabase.h"

#include "EventWait.h"
#include "MessageBox.h"
#include "PassObserver.h"
#include "RunProcessingPass.h"
#include "VisualHtmlEditor.h"
#include "ufrmAutoResponder.h"
#include "ufrmCreateTable.h"
#include "ufrmFollowUps.h"
#include "ufrmResponsetxt.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace mox::test {
namespace {

// QLineEdit::setText does not emit textEdited, so the signal is emitted by hand and handlers
// connected to it run as if the user had typed.
void type(QLineEdit* field, const QString& text)
{
    field->setText(text);
    emit field->textEdited(text);
}

struct Message {
    QString title;
    QString subject;
    int days;
    QString html;
    QString plain;
    // Made bold on the visual page.
    QString boldWord; // made bold on the visual page
};

// The response editor as the user fills it: fields, the raw HTML page, a
// word made bold on the visual page, the plain page; closing saves.
void writeMessage(TdmFIB& dm, QWidget* parent, int responderId, int number, const Message& m)
{
    TfrmReponsetxt editor(dm, parent);
    // FollowUpNo is set before OpenMessage so the number is in place when the message opens.
    editor.FollowUpNo = number;
    ASSERT_TRUE(editor.OpenMessage(responderId));
    editor.show();
    type(editor.edtTitle, m.title);
    type(editor.edtSubject, m.subject);
    editor.edtFollowWhen->setValue(m.days);
    editor.pcBody->setCurrentIndex(TfrmReponsetxt::RawHtmlPage);
    editor.memRawHtml->setPlainText(m.html);
    // Marks the raw HTML page as modified, as a user edit would.
    editor.memRawHtml->document()->setModified(true);
    editor.pcBody->setCurrentIndex(TfrmReponsetxt::HtmlViewPage);
    // The visual page must be ready before any script runs in it.
    ASSERT_TRUE(editor.htmlEditor->waitUntilReady());
    // Encodes the word as a one-element compact JSON array and strips the brackets, giving an
    // escaped JavaScript string literal: "first" becomes ["first"], then "first" with its quotes.
    const QByteArray word = QJsonDocument(QJsonArray{m.boldWord}).toJson(QJsonDocument::Compact);
    // Selects the first occurrence of the word in the first text node of the first paragraph; the
    // script returns false when the word is absent, which fails the assertion.
    ASSERT_TRUE(editor.htmlEditor
                    ->evaluate(QStringLiteral("(function (w) { var p = document.body.querySelector('p');"
                                              "  var t = p.firstChild, i = t.data.indexOf(w); if (i < 0) return false;"
                                              "  var r = document.createRange(); r.setStart(t, i);"
                                              "  r.setEnd(t, i + w.length); getSelection().removeAllRanges();"
                                              "  getSelection().addRange(r); return true; })(%1)")
                                   .arg(QString::fromUtf8(word.mid(1, word.size() - 2))))
                    .toBool());
    // Bolds the selection; the mailed HTML is later expected to contain <b>first</b>.
    editor.btnBold->click();
    editor.pcBody->setCurrentIndex(TfrmReponsetxt::PlainTextPage);
    editor.memPlain->setPlainText(m.plain);
    editor.memPlain->document()->setModified(true);
    editor.close();
}

// Collects each log line of the pass so it can be printed when an assertion fails.
class Lines : public PassObserver {
public:
    void lineAdded(const LogLine& line) override { text << line.text; }
    QStringList text;
};

TEST(Journey, ANewAutoResponderAnswersASubscriptionWithItsFirstMessage)
{
    MOX_REQUIRE_RIG();
    QStringList said;
    // Answers Yes to any box offering Yes and Ok to the rest, keeping each text so the
    // table-creation notice can be checked at the end.
    const MessageBoxResponder previous = SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        said << request.content;
        return request.buttons.testFlag(MsgButton::Yes) ? int(MsgResult::Yes) : int(MsgResult::Ok);
    });
    TestDatabase db;
    const MailRig& rig = MailRig::instance();
    const RigUser responder = rig.user("responder");
    const RigUser subscriber = rig.user("subscriber");
    // Empties both mailboxes so the later count sees only this test's mail.
    rig.clearMailbox("responder");
    rig.clearMailbox("subscriber");

    // A new auto-responder on the rig's accounts, with a list table made in
    // the designer.
    int responderId = 0;
    {
        TfrmAutoResponder window(db.dm());
        // The designer names the table "readers", and the test expects the auto-responder window
        // to list it as "EMLREADERS".
        window.createTableDesigner = [](TdmFIB& dm, QWidget* parent) -> std::optional<QString> {
            TfrmCreateTable designer(dm, parent);
            designer.show();
            designer.edtTableName->setText("readers");
            designer.btnCreateTable->click();
            return designer.createdTable();
        };
        window.NewResponder();
        type(window.edtTitle, "Reader tips");
        type(window.edtFromEmail, responder.address);
        type(window.edtFromName, "Reader tips");
        type(window.edtSubRule, "subscribe");
        type(window.edtUSubRule, "unsubscribe");
        type(window.edtPop3Server, rig.host());
        window.edtPop3Port->setValue(rig.pop3Port());
        type(window.edtPop3Username, responder.login);
        type(window.edtPop3pwd, responder.password);
        type(window.edtSMTPServer, rig.host());
        window.edtSMTPPortno->setValue(rig.smtpPort());
        // Index 0 is chosen for both authentication and both SSL choices.
        for (QComboBox* choice : {window.edtPop3Auth, window.edtPOP3SSL, window.edtSMTPAuth, window.edtSMTPSSL})
            choice->setCurrentIndex(0);
        window.btnCreateTable->click();
        EXPECT_EQ(window.edtTableName->currentText(), "EMLREADERS");
        // The ID is read before OK closes the window and is checked once the block ends.
        responderId = window.responderId().toInt();
        window.btnOK->click();
    }
    ASSERT_GT(responderId, 0);

    // Two messages through the follow-up window and the response editor.
    {
        const QList<Message> messages = {
            {"Welcome", "Welcome to reader tips", 0,
             "<!DOCTYPE html>\n<html><head><title>Welcome</title></head><body><p>Hello [EMAIL], first tip inside."
             "</p></body></html>\n",
             "Hello [EMAIL], first tip inside.", "first"},
            {"Second tip", "Your second tip", 3,
             "<html><body><p>The second tip for [EMAIL].</p></body></html>", "The second tip for [EMAIL].",
             "second"}};
        TfrmFollowUps sequence(db.dm());
        int written = 0;
        // Each editor opening takes the next entry of messages in order, so the first Add writes
        // "Welcome" and the second writes "Second tip".
        sequence.openResponseEditor = [&](TdmFIB& dm, QWidget* parent, int id, int number) {
            writeMessage(dm, parent, id, number, messages.at(written++));
        };
        sequence.OpenSequence(responderId);
        sequence.btnFollowupClick();
        sequence.btnFollowupClick();
        EXPECT_EQ(written, 2);
        EXPECT_EQ(sequence.cxGridResponder->model()->rowCount(), 2);
    }

    // The subscription arrives in the auto-responder's mailbox.
    rig.deliver("responder", "From: " + subscriber.address.toUtf8() + "\r\nTo: " + responder.address.toUtf8()
                                 + "\r\nSubject: Please subscribe me\r\nDate: Sun, 13 Dec 2026 09:00:00 +0000\r\n"
                                   "Message-ID: <journey-1@rig.test>\r\n\r\nSign me up.\r\n");

    Lines lines;
    ProcessingOptions options;
    // Zero pause so the pass does not wait between steps.
    options.pause = std::chrono::milliseconds(0);
    RunProcessingPass(db.programFolder(), lines, options);
    // Restored before the mail assertions, so an early ASSERT return after this point leaves the
    // previous responder in place.
    SetMessageBoxResponder(previous);

    // On failure the pass's log lines are printed to explain why nothing arrived.
    ASSERT_TRUE(rig.waitForMessages("subscriber", 1)) << lines.text.join('\n').toStdString();
    const QList<QByteArray> received = rig.messages("subscriber");
    ASSERT_EQ(received.size(), 1) << lines.text.join('\n').toStdString();
    const QByteArray& raw = received.first();
    EXPECT_TRUE(raw.contains("Subject: Welcome to reader tips")) << raw.toStdString();
    EXPECT_TRUE(raw.contains("mox_Dest_Email: " + subscriber.address.toUtf8())) << raw.toStdString();
    // The HTML part must carry the bolded word with [EMAIL] replaced by the subscriber's address.
    EXPECT_TRUE(raw.contains("Hello " + subscriber.address.toUtf8() + ", <b>first</b> tip inside."))
        << raw.toStdString();
    // The plain part gives the same sentence without markup.
    EXPECT_TRUE(raw.contains("Hello " + subscriber.address.toUtf8() + ", first tip inside.")) << raw.toStdString();
    // Only the first message answers the subscription in this pass.
    EXPECT_FALSE(raw.contains("second tip"));
    EXPECT_TRUE(said.contains("Table EMLREADERS has been created")) << said.join('|').toStdString();
}

} // namespace
} // namespace mox::test
