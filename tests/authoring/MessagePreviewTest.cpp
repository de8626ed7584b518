// The preview shows a message exactly as the pass sends it to one
// subscriber: the same merge over the same list row, company details and
// auto-responder values, the subject as written; and it says plainly when
// there is no row to show it for.
#include "MessagePreview.h"
#include "MessagePreviewDialog.h"

#include "Dataset.h"
#include "EventWait.h"
#include "IncomingMessage.h"
#include "MergeRows.h"
#include "PassTestSupport.h"
#include "ResponderRows.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace mox::test {
namespace {

constexpr int MailPort = 2525;

class MessagePreviewTest : public PassFixture {
protected:
    void SetUp() override
    {
        // Pointing mailClients at the fixture's fakes before the responder is added means the pass
        // later sends into fakes.outbox, which the first test reads back.
        mailClients = &fakes;
        // Only FIRSTNAME and CITY are added beyond the table's base columns; they are the list
        // fields the message texts merge.
        createListTable(QStringLiteral("EMLNEWS"),
                        {QStringLiteral("FIRSTNAME CHAR(30)"), QStringLiteral("CITY CHAR(30)")});
        ResponderSetup setup;
        addResponder(setup.useFakeClients(MailPort));
        // The company name is stored with blanks on both sides so that the expectations, which
        // show it without them, prove that company values are trimmed by the merge too.
        db.exec(QStringLiteral("UPDATE TBLSETUP SET COMPANYNAME = '  Mox Tools  ', ADDRESS1 = '1 Main Street'"));
    }

    // Subscribes the address with status 0 and today's date, then fills the two merge columns;
    // each value goes through Sql before it is put into the statement, so names with markup or
    // ampersands are stored as typed.
    void addPerson(const QString& email, const QString& firstName, const QString& city)
    {
        addSubscriber(QStringLiteral("EMLNEWS"), email, 0, QDate::currentDate());
        db.exec(QStringLiteral("UPDATE EMLNEWS SET FIRSTNAME = %1, CITY = %2 WHERE EMAIL = %3")
                    .arg(Sql(firstName), Sql(city), Sql(email)));
    }

    // Every preview in this file is for responder 2, the one whose list table is EMLNEWS; an empty
    // address asks for the first subscriber row, a non-empty one for that subscriber.
    MessagePreview preview(const MessageTexts& texts, const QString& address = QString())
    {
        return previewMessage(db.dm(), 2, texts, address);
    }

    // Receives everything the pass sends while mailClients points here.
    FakeMailClients fakes;
};

// The HTML writes some placeholders escaped as &lt;...&gt; and the HTML merge fills them as well
// (CITY, Address1), while in the plain body the escaped &lt;CITY&gt; is left as literal text.
MessageTexts welcomeTexts()
{
    MessageTexts texts;
    texts.title = QStringLiteral("Welcome pack");
    texts.subject = QStringLiteral("Hello [FIRSTNAME] from [*Your Company Name]");
    texts.html = QStringLiteral(
        "<html><body><p>Dear [FIRSTNAME] of &lt;CITY&gt;,</p>\n"
        "<p>[*Your Company Name], &lt;*Your Company Address1&gt; &mdash; [*Responder Title]</p>\n"
        "<p>Reply with [*Unsubscribe Text] to leave; sent by [*From Email] to [EMAIL].</p></body></html>");
    texts.plain = QStringLiteral("Dear [FIRSTNAME] of [CITY],\n[*Your Company Name] - [*Responder Title]\n"
                                 "&lt;CITY&gt; stays as it is in plain text.\n");
    return texts;
}

// Rebuilds a received part's body from its lines and drops every trailing line end, so {"a", "b",
// ""} becomes "a\nb" and the number of blank lines a part ends with does not matter.
QString joinedLines(const QStringList& lines)
{
    QString text = lines.join(QLatin1Char('\n'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QString withoutFinalLineEnd(QString text)
{
    // Line ends are made LF before trimming, so a preview body "a\r\nb\r\n" becomes "a\nb" and
    // compares with joinedLines of the received part.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

TEST_F(MessagePreviewTest, ShowsWhatThePassSendsToTheSubscriber)
{
    // A value that must be escaped in HTML, one outside Latin-1, blanks the
    // merge trims.
    addPerson(QStringLiteral("ann@example.test"), QStringLiteral(" Ann & <Bob> "), QString::fromUtf8("Москва"));
    // The same texts go into the preview directly and into a stored sequence message, so the pass
    // has something to send for the comparison at the end.
    const MessageTexts texts = welcomeTexts();
    SequenceMessage message;
    message.title = texts.title;
    message.subject = texts.subject;
    message.html = texts.html;
    message.plain = texts.plain;
    addMessage(2, message);

    // With one subscriber the preview picks that row; in HTML " Ann & <Bob> " is trimmed and
    // escaped to "Ann &amp; &lt;Bob&gt;", in plain text only trimmed.
    const MessagePreview shown = preview(texts);
    EXPECT_EQ(shown.address, QStringLiteral("ann@example.test"));
    EXPECT_EQ(shown.listTable, QStringLiteral("EMLNEWS"));
    EXPECT_TRUE(shown.html.contains(QString::fromUtf8("Dear Ann &amp; &lt;Bob&gt; of Москва,")))
        << shown.html.toStdString();
    EXPECT_TRUE(shown.html.contains(QStringLiteral("<p>Mox Tools, 1 Main Street &mdash; Welcome pack</p>")))
        << shown.html.toStdString();
    // [*From Email] is filled from the responder's mail settings, [EMAIL] from the subscriber's
    // row.
    EXPECT_TRUE(shown.html.contains(QStringLiteral("sent by responder@rig.test to ann@example.test.")));
    EXPECT_TRUE(
        shown.plain.startsWith(QString::fromUtf8("Dear Ann & <Bob> of Москва,\nMox Tools - Welcome pack\n")))
        << shown.plain.toStdString();
    EXPECT_TRUE(shown.plain.contains(QStringLiteral("&lt;CITY&gt; stays")));
    // The subject is never merged.
    EXPECT_EQ(shown.subject, texts.subject);

    // The same merge function over the same row.
    {
        // Builds the merge by hand from the responder row and the only list row; equality with the
        // preview proves the preview goes through SequenceMergeValues and MergeListRow rather than
        // a merge of its own.
        Transaction t(db.dm().dbFBAuto, TransactionKind::ReadCommittedNoWait);
        const RowView responder = *ReadAutoResponderRow(db.dm().dbFBAuto, t, 2);
        const QList<QVariantMap> listRows = rows(QStringLiteral("SELECT * FROM EMLNEWS"));
        // Only one subscriber exists, so row 0 of the dataset is the row the preview used.
        ASSERT_EQ(listRows.size(), 1);
        Dataset row(db.dm().dbFBAuto, t);
        row.setSelectSql(QStringLiteral("SELECT * FROM EMLNEWS"));
        row.open();
        const TMergeValues values =
            SequenceMergeValues(responder, RowView({QStringLiteral("TITLE")}, {texts.title}));
        // The flag selects the HTML merge, which escapes values, or the plain merge, which inserts
        // them as they are.
        EXPECT_EQ(shown.html, MergeListRow(values, RowView::fromDataset(row, 0), true, texts.html));
        EXPECT_EQ(shown.plain, MergeListRow(values, RowView::fromDataset(row, 0), false, texts.plain));
        row.close();
        // Only reads were made, so the transaction is rolled back.
        t.rollbackQuietly();
    }

    // And what the pass really sends.
    const PassRun run = runPass();
    // One subscriber and one message give exactly one mail; the pass log is printed when they do
    // not.
    ASSERT_EQ(fakes.outbox.sent.size(), 1) << run.joined().toStdString();
    const IncomingMessage sent(fakes.outbox.sent.first().raw);
    EXPECT_EQ(sent.subject(), shown.subject);
    // Counts the HTML and plain parts found, so a mail missing either body fails even though the
    // loop itself found nothing wrong.
    int bodies = 0;
    for (const IncomingPart& part : sent.parts()) {
        if (part.contentType == QLatin1String("text/html")) {
            // Both sides are reduced to LF-joined text without a final line end, since the
            // received body arrives split into lines while the preview keeps the merge's own line
            // ends.
            EXPECT_EQ(joinedLines(part.lines), withoutFinalLineEnd(shown.html));
            ++bodies;
        } else if (part.contentType == QLatin1String("text/plain")) {
            EXPECT_EQ(joinedLines(part.lines), withoutFinalLineEnd(shown.plain));
            ++bodies;
        }
    }
    EXPECT_EQ(bodies, 2);
}

TEST_F(MessagePreviewTest, ShowsTheFirstRowOrTheOneOfTheGivenAddress)
{
    // Added Zed, Bob, Ann in that order so that the first row in address order, Ann, differs from
    // the first one entered.
    addPerson(QStringLiteral("zed@example.test"), QStringLiteral("Zed"), QStringLiteral("Oslo"));
    addPerson(QStringLiteral("bob@example.test"), QStringLiteral("Bob"), QStringLiteral("Rome"));
    addPerson(QStringLiteral("ann@example.test"), QStringLiteral("Ann"), QStringLiteral("Lima"));
    MessageTexts texts;
    texts.plain = QStringLiteral("[FIRSTNAME] in [CITY]");

    // Each case gives what is typed into the address, the address of the row expected and that
    // row's merged plain body.
    const struct {
        const char* typed;
        const char* address;
        const char* plain;
    } cases[] = {
        {"", "ann@example.test", "Ann in Lima"}, // the first in address order, not in order of entry
        {"bob@example.test", "bob@example.test", "Bob in Rome"},
        {"  zed@example.test  ", "zed@example.test", "Zed in Oslo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const MessagePreview shown = preview(texts, QString::fromUtf8(c.typed));
        EXPECT_EQ(shown.address, QString::fromUtf8(c.address));
        EXPECT_EQ(shown.plain, QString::fromUtf8(c.plain));
    }
    // An address that no row has throws MessagePreviewError instead of falling back to the first
    // row.
    try {
        preview(texts, QStringLiteral("nobody@example.test"));
        ADD_FAILURE() << "an unknown address was shown";
    } catch (const MessagePreviewError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("No subscriber with this address"));
    }
}

TEST_F(MessagePreviewTest, ABlankBodyStaysEmptyAsThePassLeavesItOut)
{
    addPerson(QStringLiteral("ann@example.test"), QStringLiteral("Ann"), QStringLiteral("Lima"));
    MessageTexts texts;
    texts.html = QStringLiteral("  \n ");
    texts.plain = QStringLiteral("Hi [FIRSTNAME]");
    const MessagePreview shown = preview(texts);
    EXPECT_TRUE(shown.html.isEmpty());
    EXPECT_EQ(shown.plain, QStringLiteral("Hi Ann"));
}

TEST_F(MessagePreviewTest, SaysWhyThereIsNoRowToShow)
{
    // Responder 3's list table name is only blanks, which counts as no table; responder 4 names a
    // table that was never created.
    db.exec(QStringLiteral("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (3, 'No list', '   ')"));
    db.exec(QStringLiteral("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (4, 'Gone list', 'EMLGONE')"));
    // Responder 2 has its table but no subscriber in this test, and no responder row with ID 99
    // exists; each case must throw its own message.
    const struct {
        qint64 responderId;
        const char* error;
    } cases[] = {
        {2, "The list table EMLNEWS has no subscribers yet"},
        {3, "This auto-responder has no list table"},
        {4, "The list table EMLGONE does not exist."},
        {99, "Auto-responder record could not be located"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.responderId);
        try {
            previewMessage(db.dm(), c.responderId, welcomeTexts());
            ADD_FAILURE() << "a preview without a row";
        } catch (const MessagePreviewError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error));
        }
    }
}

// The window, offscreen: the subject as the pass sends it, both merged
// bodies, another row picked by address, and an unknown address answered.
TEST_F(MessagePreviewTest, WindowShowsTheMergedMessageAndPicksRowsByAddress)
{
    addPerson(QStringLiteral("ann@example.test"), QStringLiteral("Ann"), QStringLiteral("Lima"));
    addPerson(QStringLiteral("bob@example.test"), QStringLiteral("Bob"), QStringLiteral("Rome"));
    // A picture the recipient's mail program could not load either: the
    // view reads nothing from outside the message, not even a local file.
    QTemporaryDir pictures;
    // A real picture on disk, referred to by a file URL; the dialog's document must not load it.
    const QString picture = pictures.filePath(QStringLiteral("logo.png"));
    QImage(4, 4, QImage::Format_RGB32).save(picture);
    const QUrl pictureUrl = QUrl::fromLocalFile(picture);
    // A picture written into the message shows.
    QByteArray png;
    {
        // Encodes a 4x4 PNG in memory for a data: URL, which is part of the message itself and so
        // must load.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    const QUrl inlineUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    MessageTexts texts = welcomeTexts();
    // Puts three pictures right after <body>: the local file, a picture from an http address and
    // the inline data URL.
    texts.html.replace(QStringLiteral("<body>"),
                       QStringLiteral("<body><img src=\"%1\"><img src=\"http://127.0.0.1:9/pixel.gif\">"
                                      "<img src=\"%2\">")
                           .arg(pictureUrl.toString(), inlineUrl.toString()));

    // Everything read inside the dialog is copied here, because the assertions can only run after
    // showMessagePreview returns; pictureRead starts true so that only a lookup that finds nothing
    // clears it.
    struct Seen {
        QString subject, html, htmlSource, plain, row;
        QString bobPlain, unknownStatus, plainAfterUnknown;
        bool statusHiddenAtFirst = false;
        bool pictureRead = true;
        bool inlinePictureShown = false;
    } seen;
    bool looked = false;
    // showMessagePreview shows the dialog modally and returns only once it is closed, so the
    // inspection is queued with a zero timer and runs inside that dialog's event loop.
    QTimer::singleShot(0, [&] {
        QDialog* window = nullptr;
        // Polls until the active modal widget is a visible dialog; if none ever appears, window
        // stays null and looked stays false, which the ASSERT after the call reports.
        WaitUntil([&] {
            window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return window && window->isVisible();
        });
        if (!window)
            return;
        // Widgets are found by object name; if any of the four is missing, looked stays false.
        auto* address = window->findChild<QLineEdit*>(QStringLiteral("edtAddress"));
        auto* show = window->findChild<QPushButton*>(QStringLiteral("btnShow"));
        auto* plain = window->findChild<QPlainTextEdit*>(QStringLiteral("memPlain"));
        auto* status = window->findChild<QLabel*>(QStringLiteral("lblStatus"));
        if (address && show && plain && status) {
            seen.subject = window->findChild<QLineEdit*>(QStringLiteral("edtSubject"))->text();
            auto* html = window->findChild<QTextBrowser*>(QStringLiteral("memHtml"));
            seen.html = html->toPlainText();
            // resource() gives what the document has loaded for that URL; an empty byte array
            // together with a null image counts as not read.
            const QVariant read = html->document()->resource(QTextDocument::ImageResource, pictureUrl);
            seen.pictureRead = !read.toByteArray().isEmpty() || !read.value<QImage>().isNull();
            const QVariant inlined = html->document()->resource(QTextDocument::ImageResource, inlineUrl);
            seen.inlinePictureShown = !inlined.toByteArray().isEmpty() || !inlined.value<QImage>().isNull();
            seen.htmlSource = window->findChild<QPlainTextEdit*>(QStringLiteral("memHtmlSource"))->toPlainText();
            seen.plain = plain->toPlainText();
            seen.row = window->findChild<QLabel*>(QStringLiteral("lblRow"))->text();
            // The status label stays hidden while a preview shows without error.
            seen.statusHiddenAtFirst = status->isHidden();
            address->setText(QStringLiteral("bob@example.test"));
            // click() runs the handler at once, so the plain body already holds Bob's message on
            // the next line.
            show->click();
            seen.bobPlain = plain->toPlainText();
            address->setText(QStringLiteral("nobody@example.test"));
            show->click();
            // The status text is only taken while the label is visible, so a hidden label yields
            // an empty string and fails the check.
            seen.unknownStatus = status->isVisible() ? status->text() : QString();
            // The unknown address must leave Bob's bodies in place, which the expectations compare
            // below.
            seen.plainAfterUnknown = plain->toPlainText();
            looked = true;
        }
        // Closing the dialog ends its event loop and lets showMessagePreview return.
        window->reject();
    });
    showMessagePreview(db.dm(), nullptr, 2, texts);

    ASSERT_TRUE(looked);
    // The subject is shown unmerged, as the pass sends it.
    EXPECT_EQ(seen.subject, QStringLiteral("Hello [FIRSTNAME] from [*Your Company Name]"));
    EXPECT_TRUE(seen.html.contains(QStringLiteral("Dear Ann of Lima,"))) << seen.html.toStdString();
    EXPECT_TRUE(seen.html.contains(QStringLiteral("Mox Tools, 1 Main Street"))) << seen.html.toStdString();
    // The source view shows the merged HTML markup itself, not the rendered text.
    EXPECT_TRUE(seen.htmlSource.contains(QStringLiteral("<p>Dear Ann of Lima,</p>")));
    EXPECT_TRUE(seen.plain.startsWith(QStringLiteral("Dear Ann of Lima,\nMox Tools - Welcome pack")));
    EXPECT_TRUE(seen.row.contains(QStringLiteral("ann@example.test")));
    EXPECT_TRUE(seen.statusHiddenAtFirst);
    EXPECT_TRUE(seen.bobPlain.startsWith(QStringLiteral("Dear Bob of Rome,")));
    EXPECT_EQ(seen.unknownStatus, QStringLiteral("No subscriber with this address"));
    EXPECT_EQ(seen.plainAfterUnknown, seen.bobPlain);
    EXPECT_FALSE(seen.pictureRead);
    EXPECT_TRUE(seen.inlinePictureShown);
}

} // namespace
} // namespace mox::test
