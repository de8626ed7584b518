// The response editor's engine without a window: the delay texts, the
// placeholders offered, the message row and its attachments, the HTML text
// kept for the database and read from and written to files.
#include "HtmlDocumentText.h"
#include "MergeFieldChoices.h"
#include "ResponseDelay.h"
#include "ResponseMessage.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace mox::test {
namespace {

// Value 0 is no delay, 1 to 7 are weekdays from Sunday, and 8 to 38 are days 1 to 31 of the month.
// So value 30 is day 23, and there are 39 texts, one per value.
TEST(ResponseDelay, TextsFollowTheStoredValues)
{
    const QStringList texts = DelayTexts();
    ASSERT_EQ(texts.size(), 39);
    // Texts are compared exactly, trailing blanks included.
    const std::pair<int, const char*> cases[] = {
        {0, "With out delay"},
        {1, "Delay until Sunday"},
        {2, "Delay until Monday"},
        {3, "Delay until Tuesday "},
        {7, "Delay until Saturday "},
        {8, "Delay until 1st of the Month "},
        {9, "Delay until 2nd of the Month "},
        {10, "Delay until 3rd of the Month "},
        {11, "Delay until 4th of the Month "},
        {18, "Delay until 11th of the Month "},
        {28, "Delay until 21st of the Month "},
        {29, "Delay until 22nd of the Month "},
        {30, "Delay until 23th of the Month "},
        {38, "Delay until 31st of the Month "},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(texts.at(value), QString::fromLatin1(text)) << value;
        // Each value must give the same text from the list as from DelayText.
        EXPECT_EQ(DelayText(value), QString::fromLatin1(text)) << value;
    }
    // Values outside 0 to 38 give an empty text rather than an error.
    EXPECT_TRUE(DelayText(39).isEmpty());
    EXPECT_TRUE(DelayText(-1).isEmpty());
}

// Each test gets a fresh database with a list table and three responders. Row 5 names the table
// with trailing blanks, row 6 names none, and row 7 names a table that does not exist.
class ResponseEngine : public ::testing::Test {
protected:
    ResponseEngine()
    {
        db.exec("CREATE TABLE EMLPEOPLE (ID CHAR(40) NOT NULL PRIMARY KEY, STATUS INTEGER, EMAIL VARCHAR(80), "
                "FIRSTNAME VARCHAR(40), FOLLOWUPDATE DATE, FOLLOWUP INTEGER, "
                "GREETING COMPUTED BY ('Dear ' || FIRSTNAME))");
        db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (5, 'Listed', 'EMLPEOPLE  ')");
        db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE) VALUES (6, 'No list')");
        db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (7, 'Gone list', 'EMLGONE')");
    }
    TestDatabase db;
};

TEST_F(ResponseEngine, PlaceholdersAreTheListColumnsInOrderThenTheFixedOnes)
{
    const QStringList fixed = FixedMergeTokens();
    ASSERT_EQ(fixed.size(), 14);
    EXPECT_EQ(fixed.first(), "[*Subscribe Text]");
    EXPECT_EQ(fixed.at(3), "[*Responder Title]");
    EXPECT_EQ(fixed.last(), "[*Your Company Email]");
    // Responder 5 offers the list's columns in table order, including the computed GREETING, ahead
    // of the 14 fixed tokens. This passes despite the trailing blanks in the stored table name.
    EXPECT_EQ(MergeFieldChoices(db.dm(), 5),
              QStringList({"[ID]", "[STATUS]", "[EMAIL]", "[FIRSTNAME]", "[FOLLOWUPDATE]", "[FOLLOWUP]", "[GREETING]"})
                  + fixed);
    // No table name, a missing table and the unknown responder 99 all fall back to the fixed
    // tokens alone.
    EXPECT_EQ(MergeFieldChoices(db.dm(), 6), fixed);
    EXPECT_EQ(MergeFieldChoices(db.dm(), 7), fixed);
    EXPECT_EQ(MergeFieldChoices(db.dm(), 99), fixed);
}

TEST_F(ResponseEngine, OpeningANewNumberCreatesItsRowWithoutDelayOnce)
{
    {
        // The first open of number 3 inserts its row with FOLLOWWHEN and DELAY at 0 and empty
        // texts.
        ResponseMessage message(db.dm());
        ASSERT_TRUE(message.open(5, 3));
        EXPECT_EQ(message.value("FOLLOWWHEN").toInt(), 0);
        EXPECT_EQ(message.value("DELAY").toInt(), 0);
        EXPECT_TRUE(message.text("TITLE").isEmpty());
        EXPECT_TRUE(message.text("SUBJECT").isEmpty());
        EXPECT_TRUE(message.text("TXTHTML").isEmpty());
        EXPECT_TRUE(message.text("TXTPLAIN").isEmpty());
    }
    // Checked after the object is gone: exactly one row exists for the pair.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 3").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT DELAY FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 3").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT FOLLOWWHEN FROM TBLRESPONDER WHERE IDRESPONSE = 5 AND FOLLOWUP = 3").toInt(), 0);
    {
        ResponseMessage again(db.dm());
        ASSERT_TRUE(again.open(5, 3));
        again.setValue("TITLE", "Welcome");
        // The leading blanks and the CRLF are part of the value and must come back unchanged.
        again.setValue("TXTHTML", "  <p>kept as typed</p>\r\n");
    }
    // Opening the same number again reuses its row instead of inserting another.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLRESPONDER WHERE IDRESPONSE = 5").toInt(), 1);
    ResponseMessage third(db.dm());
    ASSERT_TRUE(third.open(5, 3));
    EXPECT_EQ(third.text("TITLE"), "Welcome");
    EXPECT_EQ(third.text("TXTHTML"), "  <p>kept as typed</p>\r\n");
}

TEST_F(ResponseEngine, AttachmentsAreRowsAndDeletingOneLeavesItsFile)
{
    QTemporaryDir folder;
    const QString first = folder.filePath("price list.pdf");
    const QString second = folder.filePath("terms.txt");
    for (const QString& path : {first, second}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ResponseMessage message(db.dm());
    // Number -2 is taken like any other follow-up number.
    ASSERT_TRUE(message.open(5, -2));
    EXPECT_TRUE(message.addAttachment(first));
    EXPECT_TRUE(message.addAttachment(second));
    ASSERT_EQ(message.attachments().size(), 2);
    // Only the id's length of 36 characters is checked.
    EXPECT_EQ(message.attachments().at(0).id.size(), 36);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLATTACHMENT WHERE IDRESPONSE = 5 AND FOLLOWUP = -2").toInt(), 2);

    const MessageAttachment gone = message.attachments().at(0);
    // Deleting removes the row and the list entry, but the file stays on disk.
    message.deleteAttachment(gone.id);
    ASSERT_EQ(message.attachments().size(), 1);
    EXPECT_NE(message.attachments().at(0).id, gone.id);
    EXPECT_TRUE(QFile::exists(gone.fileName));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLATTACHMENT").toInt(), 1);
}

TEST_F(ResponseEngine, APathTheColumnCannotKeepIsNamedBeforeItIsStored)
{
    ResponseMessage message(db.dm());
    ASSERT_TRUE(message.open(5, 1));
    // An empty result means the path can be stored. A plain path, a Cyrillic path and a
    // 255-character path ('/' plus 254 letters) pass. The accented path and the 269-character one
    // ('/srv/' plus 260 letters plus '.pdf') are each given a problem text.
    EXPECT_TRUE(message.attachmentProblem("/srv/files/price list.pdf").isEmpty());
    EXPECT_TRUE(message.attachmentProblem(QString::fromUtf8("/srv/файлы/прайс.pdf")).isEmpty());
    EXPECT_FALSE(message.attachmentProblem(QString::fromUtf8("/srv/files/café menu.pdf")).isEmpty());
    EXPECT_FALSE(message.attachmentProblem("/srv/" + QString(260, 'a') + ".pdf").isEmpty());
    EXPECT_TRUE(message.attachmentProblem("/" + QString(254, 'a')).isEmpty());
}

// Characters the database set holds stay literal, others become decimal references, and entities
// already present are left as they are.
TEST(HtmlDocumentText, CharactersOutsideTheDatabaseSetBecomeReferences)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<p>caf\xC3\xA9</p>", "<p>caf&#233;</p>"},
        {"<p>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x80\x94 \xC2\xA9</p>",
         "<p>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x80\x94 \xC2\xA9</p>"},
        {"<p>\xF0\x9F\x98\x80!</p>", "<p>&#128512;!</p>"},
        {"<p>a &amp; b &lt;FIRSTNAME&gt;</p>", "<p>a &amp; b &lt;FIRSTNAME&gt;</p>"},
    };
    // In the third case the four-byte character becomes the single reference 128512, so the two
    // UTF-16 halves a QString holds are joined before numbering.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(HtmlForStorage(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Everything before <html> in the stored text, here the document type line and the comment, goes
// in front of the edited markup, and the stored final CRLF goes after it. With nothing before
// <html>, or an empty stored text, the edited markup comes back as it is.
TEST(HtmlDocumentText, AnEditedDocumentKeepsItsDocumentTypeLineAndEnding)
{
    const QString stored = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                           "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
                           "<!-- built by hand -->\r\n<html><body><p>Hi</p></body></html>\r\n";
    EXPECT_EQ(EditedDocument(stored, "<html><head></head><body><p><b>Hi</b></p></body></html>"),
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
              "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n<!-- built by hand -->\r\n"
              "<html><head></head><body><p><b>Hi</b></p></body></html>\r\n");
    EXPECT_EQ(EditedDocument("<p>Hi</p>", "<html><head></head><body><p>Ho</p></body></html>"),
              "<html><head></head><body><p>Ho</p></body></html>");
    EXPECT_EQ(EditedDocument("", "<html><head></head><body>x</body></html>"),
              "<html><head></head><body>x</body></html>");
}

TEST(HtmlDocumentText, EditedTextTakesTheStoredLineEnds)
{
    // If the stored text uses CRLF, each lone LF in the edited text becomes CRLF and existing
    // CRLFs are not doubled. If the stored text uses LF or is empty, the edited text is left
    // alone.
    EXPECT_EQ(WithLineEndsOf("a\r\nb", "<p>\n</p>\r\n<br>\n"), "<p>\r\n</p>\r\n<br>\r\n");
    EXPECT_EQ(WithLineEndsOf("a\nb", "<p>\n</p>"), "<p>\n</p>");
    EXPECT_EQ(WithLineEndsOf("", "<p>\n</p>"), "<p>\n</p>");
    // The stored trailing blank line comes back as well, and the LF inside the edited body becomes
    // CRLF.
    EXPECT_EQ(EditedDocument("<!doctype html>\r\n<html><body>x</body></html>\r\n\r\n",
                             "<html><head></head><body>\n<p>y</p></body></html>"),
              "<!doctype html>\r\n<html><head></head><body>\r\n<p>y</p></body></html>\r\n\r\n");
    // DocumentForEditing drops trailing blanks and line ends but keeps leading ones.
    EXPECT_EQ(DocumentForEditing("<html></html>\r\n \n"), "<html></html>");
    EXPECT_EQ(DocumentForEditing("  <p>x</p>"), "  <p>x</p>");
}

TEST(HtmlDocumentText, FilesAreReadByTheirMarkOrDeclaredSet)
{
    const QString cafe = QString::fromUtf8("caf\xC3\xA9");
    const QString privet = QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    // With a leading mark, as plain UTF-8, and as a byte sequence that does not read as UTF-8, all
    // three come out as cafe.
    EXPECT_EQ(DecodeHtmlFile(QByteArray("\xEF\xBB\xBF<p>caf\xC3\xA9</p>")), "<p>" + cafe + "</p>");
    EXPECT_EQ(DecodeHtmlFile(QByteArray("<p>caf\xC3\xA9</p>")), "<p>" + cafe + "</p>");
    EXPECT_EQ(DecodeHtmlFile(QByteArray("<p>caf\xE9</p>")), "<p>" + cafe + "</p>");
    // The charset declared in the meta tag decides how the later bytes are read, and the tag stays
    // in the text.
    EXPECT_EQ(DecodeHtmlFile(QByteArray("<meta charset=\"windows-1251\"><p>\xCF\xF0\xE8\xE2\xE5\xF2</p>")),
              "<meta charset=\"windows-1251\"><p>" + privet + "</p>");
    // The explicit length 8 keeps the zero bytes a C string would stop at. The two-byte mark makes
    // the rest read two bytes per character, giving "<p>".
    EXPECT_EQ(DecodeHtmlFile(QByteArray("\xFF\xFE<\0p\0>\0", 8)), "<p>");
}

TEST(HtmlDocumentText, ImportedLinesEndInCrLfWithABreakAfterTheLast)
{
    // Every line ends in CRLF, a lone CR counts as a line end, a missing final break is added, and
    // empty input stays empty. For example "a\rb\n\nc\n" gives a, b, an empty line and c, each
    // ended by CRLF.
    EXPECT_EQ(ImportedHtmlText("<p>a</p>\n<p>b</p>"), "<p>a</p>\r\n<p>b</p>\r\n");
    EXPECT_EQ(ImportedHtmlText("<p>a</p>\r\n<p>b</p>\r\n"), "<p>a</p>\r\n<p>b</p>\r\n");
    EXPECT_EQ(ImportedHtmlText("a\rb\n\nc\n"), "a\r\nb\r\n\r\nc\r\n");
    EXPECT_EQ(ImportedHtmlText(""), "");
}

TEST(HtmlDocumentText, ExportedBytesReadBackAsTheSameText)
{
    const QString privet = QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    const QString cafe = QString::fromUtf8("caf\xC3\xA9");
    const QStringList documents = {
        "<html><head><meta charset=\"utf-8\"></head><body>" + cafe + "</body></html>",
        "<html><body>" + cafe + privet + "</body></html>",
        "<html><head><meta charset=\"windows-1251\"></head><body>" + privet + "</body></html>",
        "<html><head><meta charset=\"windows-1251\"></head><body>" + cafe + "</body></html>",
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head>"
        "<body>" + cafe + "</body></html>",
    };
    // Whether a document declares UTF-8, windows-1251, ISO-8859-1 or nothing, HtmlFileBytes must
    // write it so that DecodeHtmlFile returns it unchanged.
    for (const QString& html : documents)
        EXPECT_EQ(DecodeHtmlFile(HtmlFileBytes(html)), html) << html.toStdString();
    // The counted byte is the first of privet's bytes in the windows-1251 decoding case. Finding
    // it exactly once shows the third document's body was written in its declared set.
    EXPECT_EQ(HtmlFileBytes(documents.at(2)).count('\xCF'), 1);
}

} // namespace
} // namespace mox::test
