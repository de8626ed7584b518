// The response text editor offscreen, with its visual HTML editor: the row
// it creates, the three body pages handing the HTML to each other, a real
// template left untouched by looking at it, the formatting commands, the
// placeholders, the selectors following the caret, attachments, files, the
// preview and the test message's refusals.
#include "EventWait.h"
#include "FakeMailClients.h"
#include "HtmlDocumentText.h"
#include "MessageBox.h"
#include "TestDatabase.h"
#include "VisualHtmlEditor.h"
#include "ufrmResponsetxt.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <ostream>

#include <csignal>
#include <sys/types.h>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace mox::test {
namespace {

// MOX_EDITOR_FIXTURES must expand to a string literal, because it is joined to "/" at compile
// time.
QString fixturePath(const QString& name)
{
    return QStringLiteral(MOX_EDITOR_FIXTURES "/") + name;
}

QByteArray fixtureBytes(const QString& name)
{
    QFile f(fixturePath(name));
    // A missing or unreadable fixture gives an empty array, not a failure.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes a JavaScript string literal. The text is encoded as a one-element JSON array and the
// brackets are cut off, so a"b becomes ["a\"b"] and then "a\"b", quotes and escapes included.
QString jsString(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

class ResponseEditorWindow : public ::testing::Test {
protected:
    ResponseEditorWindow()
    {
        previous_ = SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.append(request);
            return request.buttons.testFlag(MsgButton::Yes) ? answer : int(MsgResult::Ok);
        });
        db.exec("CREATE TABLE EMLPEOPLE (ID CHAR(40) NOT NULL PRIMARY KEY, STATUS INTEGER, EMAIL VARCHAR(80), "
                "FIRSTNAME VARCHAR(40), FOLLOWUPDATE DATE, FOLLOWUP INTEGER)");
        db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME, FROMEMAIL, FROMNAME, SMTPSERVER, SMTPPORTNO) "
                "VALUES (5, 'Newsletter', 'EMLPEOPLE', 'news@shop.test', 'Shop news', '127.0.0.1', 2525)");
    }
    // The window is destroyed first, so boxes raised while it closes still reach the recorder
    // before the previous responder returns.
    ~ResponseEditorWindow() override
    {
        window.reset();
        SetMessageBoxResponder(previous_);
    }

    // FollowUpNo must be set before OpenMessage. The fake mail clients are plugged in before the
    // window is shown. Calling open again replaces and destroys the window held so far.
    TfrmReponsetxt& open(int number)
    {
        window = std::make_unique<TfrmReponsetxt>(db.dm());
        window->FollowUpNo = number;
        EXPECT_TRUE(window->OpenMessage(5));
        window->mailClients = &mail;
        window->show();
        return *window;
    }

    // Writes the HTML through a separate ResponseMessage so the row holds it before any window
    // opens.
    void storeHtml(int number, const QString& html)
    {
        ResponseMessage message(db.dm());
        ASSERT_TRUE(message.open(5, number));
        message.setValue("TXTHTML", html);
        ASSERT_TRUE(message.saveQuietly());
    }

    QString storedHtml(int number)
    {
        return db.scalar(QStringLiteral("SELECT TXTHTML FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = %1")
                             .arg(number))
            .toString();
    }

    // Only the visual page is waited on until its editor is ready, so later scripts find a loaded
    // document.
    void showPage(int page)
    {
        window->pcBody->setCurrentIndex(page);
        if (page == TfrmReponsetxt::HtmlViewPage) {
            ASSERT_TRUE(window->htmlEditor->waitUntilReady());
        }
    }

    QVariant js(const QString& script) { return window->htmlEditor->evaluate(script); }

    // Selects the word in the visual page's body, or puts the caret after it.
    bool selectWord(const QString& word, bool caretAfter = false)
    {
        // Walks the body's text nodes in document order and uses the first one containing the
        // word. It selects the word, or collapses the range to the word's end. It returns false if
        // no single text node contains the word.
        return js(QStringLiteral(
                      "(function (word, collapse) {"
                      "  var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), node;"
                      "  while ((node = walker.nextNode())) {"
                      "    var i = node.data.indexOf(word);"
                      "    if (i < 0) continue;"
                      "    var range = document.createRange();"
                      "    range.setStart(node, i); range.setEnd(node, i + word.length);"
                      "    if (collapse) range.collapse(false);"
                      "    var s = window.getSelection(); s.removeAllRanges(); s.addRange(range);"
                      "    return true;"
                      "  }"
                      "  return false;"
                      "})(%1, %2)")
                      .arg(jsString(word), caretAfter ? "true" : "false"))
            .toBool();
    }

    // Only the body's markup, so head content and the document type never show here.
    QString bodyHtml() { return js("document.body.innerHTML").toString(); }

    // close runs the window's closing handling, which stores the fields, before the object is
    // destroyed.
    void closeWindow()
    {
        window->close();
        window.reset();
    }

    TestDatabase db;
    FakeMailClients mail;
    std::unique_ptr<TfrmReponsetxt> window;
    QList<MessageBoxRequest> boxes;
    int answer = MsgResult::Yes;

private:
    MessageBoxResponder previous_;
};

// Number 4 has no row yet, so opening creates it with FOLLOWWHEN and DELAY at 0. The six list
// columns plus the 14 fixed tokens fill the field selector.
TEST_F(ResponseEditorWindow, ANewNumberGetsItsRowAndTheFieldsAreStoredOnClosing)
{
    TfrmReponsetxt& w = open(4);
    EXPECT_EQ(w.windowTitle(), "Email responder to send");
    EXPECT_EQ(w.pcBody->currentIndex(), int(TfrmReponsetxt::PlainTextPage));
    EXPECT_EQ(w.pcBody->tabPosition(), QTabWidget::South);
    EXPECT_EQ(w.edtFollowUp->value(), 4);
    EXPECT_EQ(w.edtDelay->currentText(), "With out delay");
    EXPECT_EQ(db.scalar("SELECT FOLLOWWHEN FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 4").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT DELAY FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 4").toInt(), 0);
    EXPECT_EQ(w.cbFields->currentText(), "[ID]");
    EXPECT_EQ(w.cbFields->count(), 6 + 14);
    EXPECT_FALSE(w.grpFormatting->isEnabled());

    w.edtTitle->setText("Second tips");
    // setText alone does not emit textEdited, so the signal is emitted as typing would.
    emit w.edtTitle->textEdited("Second tips");
    w.edtSubject->setText("Tips for [FIRSTNAME]");
    emit w.edtSubject->textEdited("Tips for [FIRSTNAME]");
    w.edtFollowWhen->setValue(7);
    w.edtDelay->setCurrentIndex(w.edtDelay->findText("Delay until 23th of the Month "));
    w.memPlain->setPlainText("Hello [FIRSTNAME]");
    w.memPlain->document()->setModified(true);
    closeWindow();
    EXPECT_EQ(db.scalar("SELECT TRIM(TITLE) FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 4").toString(),
              "Second tips");
    EXPECT_EQ(db.scalar("SELECT TRIM(SUBJECT) FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 4").toString(),
              "Tips for [FIRSTNAME]");
    EXPECT_EQ(db.scalar("SELECT FOLLOWWHEN FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 4").toInt(), 7);
    // Day 23 of the month is delay value 7 + 23 = 30.
    EXPECT_EQ(db.scalar("SELECT DELAY FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 4").toInt(), 30);
    EXPECT_EQ(db.scalar("SELECT TXTPLAIN FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 4").toString(),
              "Hello [FIRSTNAME]");

    TfrmReponsetxt& again = open(4);
    EXPECT_EQ(again.edtDelay->currentText(), "Delay until 23th of the Month ");
    again.edtDelay->setCurrentIndex(again.edtDelay->findText("With out delay"));
    closeWindow();
    EXPECT_EQ(db.scalar("SELECT DELAY FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 4").toInt(), 0);
    // Opening number 4 a second time did not add a row.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLRESPONDER WHERE IDRESPONSE = 5").toInt(), 1);
}

// Visual edits reach the raw page and the row when the raw page is shown, and raw edits reach the
// visual page and the row on the way back. The raw page shows LF line ends while the row keeps the
// stored CRLF.
TEST_F(ResponseEditorWindow, TheRawAndVisualPagesHandTheirEditsToEachOther)
{
    storeHtml(1, "<!DOCTYPE html>\r\n<html><head><title>t</title></head><body><p>First words</p></body></html>\r\n");
    open(1);
    showPage(TfrmReponsetxt::HtmlViewPage);
    EXPECT_TRUE(window->grpFormatting->isEnabled());
    ASSERT_TRUE(selectWord("First", true));
    window->htmlEditor->insertText(" typed");

    showPage(TfrmReponsetxt::RawHtmlPage);
    EXPECT_FALSE(window->grpFormatting->isEnabled());
    const QString raw = window->memRawHtml->toPlainText();
    EXPECT_TRUE(raw.startsWith("<!DOCTYPE html>\n<html>")) << raw.toStdString();
    EXPECT_TRUE(raw.contains("<p>First typed words</p>")) << raw.toStdString();
    EXPECT_EQ(storedHtml(1), "<!DOCTYPE html>\r\n<html><head><title>t</title></head><body><p>First typed "
                             "words</p></body></html>\r\n");

    window->memRawHtml->setPlainText(QString(raw).replace("First typed words", "Raw edit"));
    // Without the modified mark, the raw text would not count as edited when the page is left.
    window->memRawHtml->document()->setModified(true);
    showPage(TfrmReponsetxt::HtmlViewPage);
    EXPECT_EQ(bodyHtml(), "<p>Raw edit</p>");
    EXPECT_EQ(storedHtml(1), "<!DOCTYPE html>\r\n<html><head><title>t</title></head><body><p>Raw edit</p>"
                             "</body></html>\r\n");

    // Closing from the visual page keeps its edits.
    ASSERT_TRUE(selectWord("Raw", true));
    window->htmlEditor->insertText(" and visual");
    closeWindow();
    EXPECT_TRUE(storedHtml(1).contains("<p>Raw and visual edit</p>")) << storedHtml(1).toStdString();
    EXPECT_TRUE(storedHtml(1).startsWith("<!DOCTYPE html>"));
}

// Importing from the visual page switches to the raw page and stores the decoded, CRLF-ended file
// text. Viewing it and switching pages without editing must store exactly that text.
TEST_F(ResponseEditorWindow, AnImportedTemplateViewedWithoutEditsIsStoredUnchanged)
{
    TfrmReponsetxt& w = open(2);
    QStringList asked;
    w.chooseOpenFile = [&](const QString& title, const QString&) {
        asked << title;
        return fixturePath("welcome-template.html");
    };
    showPage(TfrmReponsetxt::HtmlViewPage);
    w.btnImportClick();
    EXPECT_EQ(asked, QStringList({"Select HTML File to use"}));
    EXPECT_EQ(w.pcBody->currentIndex(), int(TfrmReponsetxt::RawHtmlPage));
    const QString imported = ImportedHtmlText(DecodeHtmlFile(fixtureBytes("welcome-template.html")));
    // The CRLF check makes the LF-only raw page comparison meaningful.
    ASSERT_TRUE(imported.contains("\r\n"));
    EXPECT_EQ(storedHtml(2), imported);
    EXPECT_EQ(w.memRawHtml->toPlainText(), QString(imported).replace("\r\n", "\n"));

    showPage(TfrmReponsetxt::HtmlViewPage);
    // The logo on the network is not fetched while editing.
    EXPECT_TRUE(WaitUntil([&] { return w.htmlEditor->blockedRequests() > 0; }));
    EXPECT_TRUE(bodyHtml().contains("Thank you for subscribing"));
    showPage(TfrmReponsetxt::RawHtmlPage);
    showPage(TfrmReponsetxt::HtmlViewPage);
    closeWindow();
    EXPECT_EQ(storedHtml(2), imported);
}

// After one bold command the stored template must keep its document type line, its CRLF ends, and
// its head styles, conditional comment, hidden preheader, placeholders, link and image addresses.
TEST_F(ResponseEditorWindow, AnEditedTemplateKeepsItsHeadStylesPreheaderAndPlaceholders)
{
    const QString imported = ImportedHtmlText(DecodeHtmlFile(fixtureBytes("welcome-template.html")));
    storeHtml(2, imported);
    open(2);
    showPage(TfrmReponsetxt::HtmlViewPage);
    ASSERT_TRUE(selectWord("Get started"));
    window->btnBold->click();
    showPage(TfrmReponsetxt::RawHtmlPage);
    const QString stored = storedHtml(2);
    QFile dump(QDir::temp().filePath("mox-edited-template.html"));
    // With MOX_DUMP_EDITED set, the stored text is also written to the temporary folder for
    // inspection.
    if (qEnvironmentVariableIsSet("MOX_DUMP_EDITED") && dump.open(QIODevice::WriteOnly))
        dump.write(stored.toUtf8());
    EXPECT_NE(stored, imported);
    EXPECT_TRUE(stored.startsWith("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                  "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n<html"));
    EXPECT_TRUE(stored.endsWith("</html>\r\n"));
    // Any LF not preceded by CR would fail the test.
    EXPECT_FALSE(stored.contains(QRegularExpression("[^\r]\n")));
    for (const char* kept :
         {"@media screen and (max-width: 620px) { .content { width: 100% !important; } }",
          "<!--[if mso]><style type=\"text/css\">.content { width: 600px; }</style><![endif]-->",
          "style=\"display:none; max-height:0; overflow:hidden; mso-hide:all;\"", "Hello [FIRSTNAME],",
          "[*Your Company Address1]", "href=\"https://127.0.0.1/start?ref=welcome&amp;src=mail\"",
          "src=\"http://127.0.0.1:9/images/logo.png\"", "<b>Get started</b>"})
        EXPECT_TRUE(stored.contains(QString::fromUtf8(kept))) << kept;
    // Characters the database cannot hold are kept as references.
    EXPECT_TRUE(stored.contains("caf&#233;")) << stored.toStdString();
}

// A local server stands in for the three absolute addresses: stylesheet, background and image.
// After at least three blocked requests and a further 200 ms, it must not have been contacted.
TEST_F(ResponseEditorWindow, NothingBeyondTheDocumentIsFetchedWhileEditing)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    storeHtml(1, "<html><head><link rel=\"stylesheet\" href=\"" + base + "style.css\"></head><body>"
                 "<p style=\"background:url(" + base + "back.png)\">x</p><img src=\"" + base + "pic.png\">"
                 "<img src=\"other.png\"></body></html>");
    open(1);
    showPage(TfrmReponsetxt::HtmlViewPage);
    EXPECT_TRUE(WaitUntil([&] { return window->htmlEditor->blockedRequests() >= 3; }));
    QTest::qWait(200);
    EXPECT_FALSE(server.hasPendingConnections());
}

TEST_F(ResponseEditorWindow, FormattingCommandsChangeTheStoredMarkup)
{
    storeHtml(1, "<html><head></head><body><p>alpha beta gamma delta</p></body></html>");
    TfrmReponsetxt& w = open(1);
    // The first link address is accepted. The second, a javascript: address, must be refused with
    // one box and never stored.
    QStringList addresses = {"https://127.0.0.1/offer", "javascript:alert(1)"};
    w.InputBox = [&](const QString&, const QString&) { return std::optional<QString>(addresses.takeFirst()); };
    showPage(TfrmReponsetxt::HtmlViewPage);

    ASSERT_TRUE(selectWord("alpha"));
    w.btnBold->click();
    ASSERT_TRUE(selectWord("beta"));
    w.btnLink->click();
    ASSERT_TRUE(selectWord("gamma"));
    const int red = w.cbColour->findData("#ff0000");
    w.cbColour->setCurrentIndex(red);
    // setCurrentIndex does not emit activated, so the signal is emitted as a user's choice would.
    emit w.cbColour->activated(red);
    ASSERT_TRUE(selectWord("delta"));
    w.btnLink->click();
    ASSERT_EQ(boxes.size(), 1);
    boxes.clear();

    // Leaving the visual page writes its edits to the row before the row is read.
    showPage(TfrmReponsetxt::PlainTextPage);
    const QString stored = storedHtml(1);
    EXPECT_TRUE(stored.contains("<b>alpha</b>")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("<a href=\"https://127.0.0.1/offer\">beta</a>")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("<font color=\"#ff0000\">gamma</font>")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("javascript")) << stored.toStdString();

    // Undo through the button takes the colour back.
    showPage(TfrmReponsetxt::HtmlViewPage);
    ASSERT_TRUE(selectWord("delta"));
    w.btnItalic->click();
    // Italic followed by undo leaves no <i> in the stored markup.
    w.btnUndo->click();
    showPage(TfrmReponsetxt::PlainTextPage);
    EXPECT_FALSE(storedHtml(1).contains("<i>")) << storedHtml(1).toStdString();
}

TEST_F(ResponseEditorWindow, TheFontPictureLineAndAlignmentControlsIssueTheirCommands)
{
    storeHtml(1, "<html><head></head><body><p>one</p><p>two</p><p>three</p><p>four</p></body></html>");
    TfrmReponsetxt& w = open(1);
    w.InputBox = [&](const QString&, const QString&) { return std::optional<QString>("https://127.0.0.1/pic.png"); };
    showPage(TfrmReponsetxt::HtmlViewPage);

    // The font name goes with the size the size selector shows.
    w.cbFontSize->setCurrentIndex(w.cbFontSize->findText("4"));
    ASSERT_TRUE(selectWord("one"));
    const int georgia = w.cbFontName->findText("Georgia");
    w.cbFontName->setCurrentIndex(georgia);
    emit w.cbFontName->activated(georgia);
    ASSERT_TRUE(selectWord("two"));
    const int six = w.cbFontSize->findText("6");
    w.cbFontSize->setCurrentIndex(six);
    emit w.cbFontSize->activated(six);
    ASSERT_TRUE(selectWord("three"));
    w.btnCentre->click();
    ASSERT_TRUE(selectWord("four", true));
    w.btnLine->click();
    // The rule and the picture go in at the caret after "four". The picture address comes from the
    // input box.
    w.btnImage->click();

    const QString body = bodyHtml();
    EXPECT_TRUE(body.contains(QRegularExpression("<font [^>]*face=\"Georgia\"[^>]*>one</font>"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QRegularExpression("<font [^>]*size=\"4\"[^>]*>one</font>"))) << body.toStdString();
    EXPECT_TRUE(body.contains("<font size=\"6\">two</font>")) << body.toStdString();
    EXPECT_TRUE(body.contains(QRegularExpression("<p style=\"text-align: center;\">three</p>"))) << body.toStdString();
    EXPECT_TRUE(body.contains("<hr>")) << body.toStdString();
    // No id attribute may be left in the markup by the commands.
    EXPECT_FALSE(body.contains("id=")) << body.toStdString();
    EXPECT_TRUE(body.contains("<img src=\"https://127.0.0.1/pic.png\">")) << body.toStdString();
}

// Killing the view's render process must produce a box, and the edit made in the view is not
// stored. Showing the page again reloads the stored text.
TEST_F(ResponseEditorWindow, AViewThatStopsIsReportedAndLeavesTheStoredHtmlAlone)
{
    storeHtml(1, "<html><head></head><body><p>stored words</p></body></html>");
    TfrmReponsetxt& w = open(1);
    showPage(TfrmReponsetxt::HtmlViewPage);
    ASSERT_TRUE(selectWord("stored", true));
    w.htmlEditor->insertText(" lost");
    EXPECT_TRUE(bodyHtml().contains("stored lost"));
    const qint64 pid = w.htmlEditor->view()->page()->renderProcessPid();
    // The check keeps 0 or a negative value from reaching kill, where they would signal a process
    // group instead of one process.
    ASSERT_GT(pid, 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_TRUE(WaitUntil([&] { return w.htmlEditor->lostDocument(); }));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.at(0).content.startsWith("The HTML view stopped working."));
    showPage(TfrmReponsetxt::RawHtmlPage);
    EXPECT_EQ(storedHtml(1), "<html><head></head><body><p>stored words</p></body></html>");
    // Opening the page again brings the view back.
    showPage(TfrmReponsetxt::HtmlViewPage);
    EXPECT_TRUE(bodyHtml().contains("stored words"));
}

// Bold on the plain page, where the window opens, and on the raw page leaves the stored markup
// untouched.
TEST_F(ResponseEditorWindow, CommandsOutsideTheVisualPageDoNothing)
{
    storeHtml(1, "<p>unchanged</p>");
    TfrmReponsetxt& w = open(1);
    w.btnBold->click();
    showPage(TfrmReponsetxt::RawHtmlPage);
    w.btnBold->click();
    closeWindow();
    EXPECT_EQ(storedHtml(1), "<p>unchanged</p>");
}

TEST_F(ResponseEditorWindow, PlaceholdersGoInAtTheCaretOnThePlainAndVisualPagesOnly)
{
    storeHtml(1, "<html><head></head><body><p>Dear reader</p></body></html>");
    TfrmReponsetxt& w = open(1);
    w.memPlain->setPlainText("Hello , welcome");
    QTextCursor cursor = w.memPlain->textCursor();
    cursor.setPosition(6);
    w.memPlain->setTextCursor(cursor);
    w.cbFields->setCurrentIndex(w.cbFields->findText("[FIRSTNAME]"));
    w.btnInsert->click();
    EXPECT_EQ(w.memPlain->toPlainText(), "Hello [FIRSTNAME], welcome");
    // The caret ends right after the inserted token: position 6 plus the 11 characters of
    // [FIRSTNAME].
    EXPECT_EQ(w.memPlain->textCursor().position(), 6 + 11);
    // The message holds the plain text at once, before any page change or closing.
    EXPECT_EQ(w.message().text("TXTPLAIN"), "Hello [FIRSTNAME], welcome");

    showPage(TfrmReponsetxt::RawHtmlPage);
    const QString raw = w.memRawHtml->toPlainText();
    w.cbFields->setCurrentIndex(w.cbFields->findText("[*Your Company Name]"));
    w.btnInsert->click();
    EXPECT_EQ(w.memRawHtml->toPlainText(), raw);
    // On the raw page the insert button neither changes the text nor marks it modified.
    EXPECT_FALSE(w.memRawHtml->document()->isModified());

    showPage(TfrmReponsetxt::HtmlViewPage);
    ASSERT_TRUE(selectWord("Dear", true));
    // The selector still holds [*Your Company Name], which goes in right after "Dear" with no
    // blank added.
    w.btnInsert->click();
    closeWindow();
    EXPECT_EQ(storedHtml(1), "<html><head></head><body><p>Dear[*Your Company Name] reader</p></body></html>");
    EXPECT_EQ(db.scalar("SELECT TXTPLAIN FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 1").toString(),
              "Hello [FIRSTNAME], welcome");
}

// A synthetic mousedown makes the font, size and colour selectors show the values at the caret.
// They update asynchronously, so the test waits on the colour first.
TEST_F(ResponseEditorWindow, TheSelectorsFollowTheCaretOnAMousePressWithoutIssuingCommands)
{
    storeHtml(1, "<html><head></head><body><p><font face=\"Georgia\" size=\"5\" color=\"#008000\">green words"
                 "</font> <font face=\"Courier New\" size=\"2\" color=\"#123456\">code</font></p></body></html>");
    TfrmReponsetxt& w = open(1);
    showPage(TfrmReponsetxt::HtmlViewPage);
    ASSERT_TRUE(selectWord("green", true));
    js("document.body.dispatchEvent(new MouseEvent('mousedown', {bubbles: true})); true");
    EXPECT_TRUE(WaitUntil([&] { return w.cbColour->currentData().toString() == "#008000"; }));
    EXPECT_EQ(w.cbFontName->currentText(), "Georgia");
    EXPECT_EQ(w.cbFontSize->currentText(), "5");

    ASSERT_TRUE(selectWord("code", true));
    js("document.body.dispatchEvent(new MouseEvent('mousedown', {bubbles: true})); true");
    EXPECT_TRUE(WaitUntil([&] { return w.cbColour->currentData().toString() == "#123456"; }));
    EXPECT_EQ(w.cbFontName->currentText(), "Courier New");
    EXPECT_EQ(w.cbFontSize->currentText(), "2");
    // Showing the values changed nothing in the document.
    EXPECT_FALSE(w.htmlEditor->changedDocument().has_value());
}

// The list shows only the file name while the row keeps the full path. Double-clicking opens the
// file. Deleting asks first with No as the default and leaves the file on disk.
TEST_F(ResponseEditorWindow, AttachmentsAreAddedAndDeletedAfterTheQuestionLeavingTheirFiles)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("price list.pdf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
    }
    TfrmReponsetxt& w = open(1);
    QStringList titles;
    w.chooseOpenFile = [&](const QString& title, const QString&) {
        titles << title;
        return path;
    };
    QStringList opened;
    w.openFile = [&](const QString& file) { opened << file; };
    w.btnAttachment->click();
    EXPECT_EQ(titles, QStringList({"Select attachment file"}));
    ASSERT_EQ(w.lstAttachments->count(), 1);
    EXPECT_EQ(w.lstAttachments->item(0)->text(), "price list.pdf");
    EXPECT_EQ(db.scalar("SELECT TRIM(FILENAME) FROM TBLATTACHMENT WHERE IDRESPONSE = 5 AND FOLLOWUP = 1").toString(),
              path);
    emit w.lstAttachments->itemDoubleClicked(w.lstAttachments->item(0));
    EXPECT_EQ(opened, QStringList({path}));

    w.lstAttachments->setCurrentRow(0);
    answer = MsgResult::No;
    // The Down arrow moves within the list without raising the question.
    QTest::keyClick(w.lstAttachments, Qt::Key_Down);
    EXPECT_TRUE(boxes.isEmpty());
    QTest::keyClick(w.lstAttachments, Qt::Key_Delete);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).content,
              "Are you sure that you wish to delete the selected\rattachment from the response emai ");
    EXPECT_EQ(boxes.at(0).defaultButton, int(MsgDefault::No));
    EXPECT_EQ(w.lstAttachments->count(), 1);
    answer = MsgResult::Yes;
    // With the answer now Yes, the X key also leads to the question and the deletion.
    QTest::keyClick(w.lstAttachments, Qt::Key_X);
    EXPECT_EQ(w.lstAttachments->count(), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLATTACHMENT").toInt(), 0);
    EXPECT_TRUE(QFile::exists(path));
}

// A path with a character the column cannot keep is refused with one box, and no list item or row
// is added.
TEST_F(ResponseEditorWindow, AnAttachmentPathTheDatabaseWouldChangeIsRefused)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromUtf8("caf\xC3\xA9 menu.pdf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TfrmReponsetxt& w = open(1);
    w.chooseOpenFile = [&](const QString&, const QString&) { return path; };
    w.btnAttachment->click();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(w.lstAttachments->count(), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLATTACHMENT").toInt(), 0);
}

// Export takes the raw page's text even though the page was not left. It writes the text to the
// file byte for byte and stores it in the row.
TEST_F(ResponseEditorWindow, ExportWritesTheHtmlBodyToTheChosenFile)
{
    storeHtml(1, "<html><body><p>caf&#233; [FIRSTNAME]</p></body></html>\r\n");
    QTemporaryDir folder;
    const QString target = folder.filePath("out.html");
    TfrmReponsetxt& w = open(1);
    w.chooseSaveFile = [&](const QString&, const QString&) { return target; };
    showPage(TfrmReponsetxt::RawHtmlPage);
    w.memRawHtml->setPlainText("<html><body><p>Raw, not yet left</p></body></html>");
    w.memRawHtml->document()->setModified(true);
    w.btnExport->click();
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), "<html><body><p>Raw, not yet left</p></body></html>");
    EXPECT_EQ(storedHtml(1), "<html><body><p>Raw, not yet left</p></body></html>");
}

// The preview gets the responder id, title, subject, HTML and plain text as currently edited. The
// subject is read from its field even without textEdited. Nothing is stored by the preview.
TEST_F(ResponseEditorWindow, ThePreviewShowsTheTextsAsEditedAndThePlainBodyCanBeMadeFromTheHtml)
{
    storeHtml(1, "<html><head></head><body><p>Hello <a href=\"https://127.0.0.1/x\">there</a></p></body></html>");
    TfrmReponsetxt& w = open(1);
    QStringList shown;
    w.showPreview = [&](TdmFIB&, QWidget*, int responderId, const QString& title, const QString& subject,
                        const QString& html, const QString& plain) {
        shown << QString::number(responderId) << title << subject << html << plain;
    };
    w.edtTitle->setText("Welcome");
    emit w.edtTitle->textEdited("Welcome");
    w.edtSubject->setText("Hi [FIRSTNAME]");
    showPage(TfrmReponsetxt::HtmlViewPage);
    ASSERT_TRUE(selectWord("Hello", true));
    w.htmlEditor->insertText(",");
    w.btnPreview->click();
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown.at(0), "5");
    EXPECT_EQ(shown.at(1), "Welcome");
    EXPECT_EQ(shown.at(2), "Hi [FIRSTNAME]");
    // The editor keeps the blank after the insertion as a no-break space.
    EXPECT_TRUE(shown.at(3).contains("<p>Hello,&nbsp;<a")) << shown.at(3).toStdString();
    EXPECT_TRUE(shown.at(4).isEmpty());
    // The preview stores nothing by itself.
    EXPECT_FALSE(storedHtml(1).contains("Hello,"));

    showPage(TfrmReponsetxt::PlainTextPage);
    w.memPlain->setPlainText("old text");
    // The link's address follows its text in parentheses.
    w.btnPlainFromHtml->click();
    EXPECT_EQ(w.memPlain->toPlainText(), "Hello, there (https://127.0.0.1/x)");
    // The replacement is one undo step, so undo brings back "old text" and redo restores the
    // converted text, which closing then stores.
    w.memPlain->undo();
    EXPECT_EQ(w.memPlain->toPlainText(), "old text");
    w.memPlain->redo();
    closeWindow();
    EXPECT_EQ(db.scalar("SELECT TXTPLAIN FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 1").toString(),
              "Hello, there (https://127.0.0.1/x)");
}

TEST_F(ResponseEditorWindow, ATestMessageToABlankAddressSendsNothing)
{
    TfrmReponsetxt& w = open(1);
    // Both a cancelled input box (nullopt) and an address of blanks only must end with no mail
    // session, no box and the window still shown.
    for (const std::optional<QString>& typed : {std::optional<QString>(), std::optional<QString>("   ")}) {
        w.InputBox = [&](const QString& title, const QString& prompt) {
            EXPECT_EQ(title, "Send email to");
            EXPECT_EQ(prompt, "Enter email");
            return typed;
        };
        w.btnTestEmail->click();
    }
    EXPECT_EQ(mail.outbox.sessions, 0);
    EXPECT_TRUE(mail.outbox.sent.isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(w.isVisible());
}

// The typed address is trimmed. The message starts with a Return-Path from FROMEMAIL and the
// destination header. Subject, HTML and plain text go out as typed or stored, with entities and
// placeholders unchanged, and the typed plain text is also stored in the row.
TEST_F(ResponseEditorWindow, ATestMessageGoesOutAsStoredWithTheEditorsLayout)
{
    storeHtml(1, "<p>Hello [FIRSTNAME] from &lt;*Your Company Name&gt;</p>");
    TfrmReponsetxt& w = open(1);
    w.memPlain->setPlainText("Plain [*Your Company Name]");
    w.memPlain->document()->setModified(true);
    w.edtSubject->setText("Typed subject [FIRSTNAME]");
    w.InputBox = [&](const QString&, const QString&) { return std::optional<QString>(" tester@mail.test "); };
    w.btnTestEmail->click();
    ASSERT_EQ(mail.outbox.sent.size(), 1);
    const SentMessage& sent = mail.outbox.sent.at(0);
    EXPECT_EQ(sent.recipients, QStringList({"tester@mail.test"}));
    EXPECT_TRUE(sent.raw.startsWith("Return-Path: news@shop.test\r\nmox_Dest_Email: tester@mail.test\r\n"))
        << sent.raw.left(200).toStdString();
    EXPECT_TRUE(sent.raw.contains("Typed subject [FIRSTNAME]"));
    EXPECT_TRUE(sent.raw.contains("Hello [FIRSTNAME] from &lt;*Your Company Name&gt;"));
    EXPECT_TRUE(sent.raw.contains("Plain [*Your Company Name]"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).content, "Email sent to tester@mail.test");
    EXPECT_EQ(db.scalar("SELECT TXTPLAIN FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 1").toString(),
              "Plain [*Your Company Name]");
}

TEST_F(ResponseEditorWindow, ATestMessageWithoutAnSmtpServerSaysSoAndClosesTheEditor)
{
    // A server of blanks only counts as no SMTP server.
    db.exec("UPDATE TBLAUTORESPONSE SET SMTPSERVER = '  ' WHERE ID = 5");
    TfrmReponsetxt& w = open(1);
    w.edtTitle->setText("Kept");
    emit w.edtTitle->textEdited("Kept");
    w.InputBox = [&](const QString&, const QString&) { return std::optional<QString>("tester@mail.test"); };
    w.btnTestEmail->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).content, "No SMTP settings for Auto-Responder - skiping");
    // The editor closes after the box. The title typed before that is still stored.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(mail.outbox.sessions, 0);
    EXPECT_EQ(db.scalar("SELECT TRIM(TITLE) FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 1").toString(),
              "Kept");
}

TEST_F(ResponseEditorWindow, AFailedConnectionIsShownUnderError)
{
    TfrmReponsetxt& w = open(1);
    // Real clients replace the fakes so that an actual connection is tried.
    w.mailClients = &RealMailClients();
    // Nothing listens on the discard port of loopback.
    db.exec("UPDATE TBLAUTORESPONSE SET SMTPSERVER = '127.0.0.1', SMTPPORTNO = 9 WHERE ID = 5");
    w.InputBox = [&](const QString&, const QString&) { return std::optional<QString>("tester@mail.test"); };
    w.btnTestEmail->click();
    ASSERT_EQ(boxes.size(), 1);
    // The failure box has the instruction ERROR and a content that is not empty.
    EXPECT_EQ(boxes.at(0).instruction, "ERROR");
    EXPECT_FALSE(boxes.at(0).content.isEmpty());
}

} // namespace
} // namespace mox::test
