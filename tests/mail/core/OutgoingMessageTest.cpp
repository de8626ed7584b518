/*
 * Checks that OutgoingMessage turns OutgoingMessageFields into wire bytes with the expected header
 * order, line ends, transfer encodings and multipart layout. Each check parses the output of
 * serialise() back with the GMime helpers from MimeTestSupport. SetUp writes one binary file and
 * one text file into a temporary directory. sequenceMessage() builds a full set of fields that
 * names those two files plus one path that is never written. Each test starts from that set,
 * changes some fields, and compares the decoded parts with the original text or bytes; invalid
 * fields must make the constructor throw MessageError.
 */
#include "OutgoingMessage.h"

#include "MimeTestSupport.h"
#include "TextLines.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace mox {
namespace {

using namespace mox::test;

// The multipart prologue expected whenever no non-blank HTML is given; it is compared line by
// line, not byte by byte.
const QString FixedPreamble = QStringLiteral("This is a multi-part message in MIME format.");

class OutgoingMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a valid directory every path from writeFile would be unusable, so SetUp stops
        // here instead of writing.
        ASSERT_TRUE(dir_.isValid());
        // Every byte value, with CR LF, lone LF and lone CR among them, so
        // that any newline conversion of the attachment shows.
        for (int round = 0; round < 4; ++round) {
            for (int value = 0; value < 256; ++value)
                binary_.append(static_cast<char>(value));
            // Each round adds 256 bytes plus these 4, so binary_ ends up 4 × 260 = 1040 bytes
            // long.
            binary_.append("\r\n\n\r");
        }
        // Both members hold full paths; attachment names on the wire are later compared only with
        // the base names.
        binaryPath_ = writeFile("photo.bin", binary_);
        textPath_ = writeFile("notes.txt", QByteArray("first\nsecond\n"));
    }

    // A failed open is recorded with EXPECT, not ASSERT, so the path is returned either way; the
    // QFile closes when it leaves scope, so the bytes are on disk before any test reads them.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Values are deliberately untrimmed, and the subject and name are non-ASCII; the tests expect
    // the trimmed addresses and encoded headers on the wire.
    OutgoingMessageFields sequenceMessage() const
    {
        OutgoingMessageFields f;
        f.fromEmail = QStringLiteral("news@shop.test");
        f.fromName = QString::fromUtf8("Магазин Shop");
        // Blank-padded, as values come out of fixed-width columns.
        f.recipient = QStringLiteral(" ann@x.test   ");
        f.returnPath = QStringLiteral("ann@x.test   ");
        f.destEmail = QStringLiteral("ann@x.test   ");
        f.subject = QString::fromUtf8("Скидки для вас [*Your Company Name]");
        f.html = QString::fromUtf8("<html>\r\n<body><p>Привет, Анна!</p></body>\r\n</html>\r\n");
        f.plain = QString::fromUtf8("Здравствуйте, Анна!\r\nВторая строка\r\n");
        // The middle path is never written, so building the message must skip it and keep the two
        // real files in their given order.
        f.attachmentPaths = {binaryPath_, dir_.filePath("deleted.pdf"), textPath_};
        return f;
    }

    QTemporaryDir dir_;
    QByteArray binary_;
    QString binaryPath_;
    QString textPath_;
};

// Text parts must declare utf-8 and use a 7-bit transfer encoding; the text is compared through
// SplitLines, so only the line content counts, not whether the line ends are CR LF or LF.
void expectUtf8SevenBitText(GMimeObject* part, const QString& original)
{
    EXPECT_STREQ(g_mime_object_get_content_type_parameter(part, "charset"), "utf-8");
    const GMimeContentEncoding encoding = g_mime_part_get_content_encoding(GMIME_PART(part));
    EXPECT_TRUE(encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE || encoding == GMIME_CONTENT_ENCODING_BASE64)
        << "encoding " << encoding;
    EXPECT_EQ(SplitLines(DecodedText(part)), SplitLines(original));
}

// Requires base64 and an exact byte match, so any newline conversion of the CR and LF bytes in
// binary_ fails here.
void expectAttachment(GMimeObject* part, const char* fileName, const char* mimeType, const QByteArray& bytes)
{
    EXPECT_EQ(MimeTypeOf(part), QString::fromLatin1(mimeType));
    EXPECT_STREQ(g_mime_part_get_filename(GMIME_PART(part)), fileName);
    EXPECT_EQ(g_mime_part_get_content_encoding(GMIME_PART(part)), GMIME_CONTENT_ENCODING_BASE64);
    EXPECT_EQ(DecodedBytes(part), bytes);
}

TEST_F(OutgoingMessageTest, SequenceMessageGoesOutInItsLayout)
{
    const OutgoingMessageFields fields = sequenceMessage();
    const OutgoingMessage built(fields);
    const QByteArray wire = built.serialise();

    // The two tracking headers must come first, with the blanks of returnPath and destEmail
    // stripped.
    EXPECT_TRUE(wire.startsWith("Return-Path: ann@x.test\r\nmox_Dest_Email: ann@x.test\r\n")) << wire.left(80).data();
    // The exact list fixes both which headers appear and their order: nine in all.
    EXPECT_EQ(HeaderNames(wire), QStringList({"Return-Path", "mox_Dest_Email", "From", "Reply-To", "To", "Subject",
                                              "Date", "MIME-Version", "Content-Type"}));
    EXPECT_TRUE(HasOnlyCrLfLineEnds(wire));
    // Reading each byte as signed char makes any byte of 0x80 or above negative, so the Cyrillic
    // name and subject must reach the wire encoded.
    for (const QByteArray& line : HeaderBlockLines(wire)) {
        for (const char c : line)
            ASSERT_GT(static_cast<signed char>(c), 0) << "8-bit header line: " << line.data();
    }
    EXPECT_EQ(built.envelopeFrom(), QStringLiteral("news@shop.test"));
    // recipients() gives the trimmed recipient field, not the padded one.
    EXPECT_EQ(built.recipients(), QStringList{"ann@x.test"});

    auto message = ParseWithGMime(wire);
    ASSERT_TRUE(message);
    EXPECT_EQ(QString::fromUtf8(g_mime_message_get_subject(message.get())), fields.subject);
    EXPECT_TRUE(wire.contains("Subject: =?"));
    InternetAddressList* from = g_mime_message_get_from(message.get());
    ASSERT_EQ(internet_address_list_length(from), 1);
    EXPECT_EQ(NameAt(from, 0), fields.fromName);
    EXPECT_EQ(AddressAt(from, 0), fields.fromEmail);
    InternetAddressList* replyTo = g_mime_message_get_reply_to(message.get());
    ASSERT_EQ(internet_address_list_length(replyTo), 1);
    EXPECT_EQ(NameAt(replyTo, 0), fields.fromName);
    EXPECT_EQ(AddressAt(replyTo, 0), fields.fromEmail);
    InternetAddressList* to = g_mime_message_get_to(message.get());
    ASSERT_EQ(internet_address_list_length(to), 1);
    // The built To header carries the bare address as its display name as well.
    EXPECT_EQ(NameAt(to, 0), QStringLiteral("ann@x.test"));
    EXPECT_EQ(AddressAt(to, 0), QStringLiteral("ann@x.test"));
    EXPECT_NE(g_mime_message_get_date(message.get()), nullptr);

    GMimeObject* body = g_mime_message_get_mime_part(message.get());
    ASSERT_TRUE(GMIME_IS_MULTIPART(body));
    EXPECT_EQ(MimeTypeOf(body), QStringLiteral("multipart/mixed"));
    GMimeMultipart* multipart = GMIME_MULTIPART(body);
    // With HTML given, the prologue repeats the HTML text instead of FixedPreamble.
    EXPECT_EQ(SplitLines(QString::fromUtf8(g_mime_multipart_get_prologue(multipart))), SplitLines(fields.html));
    // The deleted file is left out without a word.
    ASSERT_EQ(g_mime_multipart_get_count(multipart), 4);
    // Parts come in a fixed order: HTML, plain text, then attachments in attachmentPaths order.
    GMimeObject* html = g_mime_multipart_get_part(multipart, 0);
    EXPECT_EQ(MimeTypeOf(html), QStringLiteral("text/html"));
    expectUtf8SevenBitText(html, fields.html);
    GMimeObject* plain = g_mime_multipart_get_part(multipart, 1);
    EXPECT_EQ(MimeTypeOf(plain), QStringLiteral("text/plain"));
    expectUtf8SevenBitText(plain, fields.plain);
    expectAttachment(g_mime_multipart_get_part(multipart, 2), "photo.bin", "application/octet-stream", binary_);
    expectAttachment(g_mime_multipart_get_part(multipart, 3), "notes.txt", "text/plain", "first\nsecond\n");
}

// A sequence message reads its attachments once for all its recipients:
// what was read ahead must go out exactly as the files named by path.
TEST_F(OutgoingMessageTest, AttachmentsReadAheadGoOutAsTheirFilesWould)
{
    OutgoingMessageFields fields = sequenceMessage();
    // One file is named by path; two more are read ahead below, one of them the same file again.
    fields.attachmentPaths = {textPath_};
    fields.attachments = {ReadAttachmentFile(QFileInfo(binaryPath_)), ReadAttachmentFile(QFileInfo(textPath_))};
    auto message = ParseWithGMime(OutgoingMessage(fields).serialise());
    ASSERT_TRUE(message);
    GMimeMultipart* multipart = GMIME_MULTIPART(g_mime_message_get_mime_part(message.get()));
    // Five parts: the two texts, one attachment by path and two read ahead.
    ASSERT_EQ(g_mime_multipart_get_count(multipart), 5);
    // The files named by path first, then those read ahead.
    expectAttachment(g_mime_multipart_get_part(multipart, 2), "notes.txt", "text/plain", "first\nsecond\n");
    expectAttachment(g_mime_multipart_get_part(multipart, 3), "photo.bin", "application/octet-stream", binary_);
    expectAttachment(g_mime_multipart_get_part(multipart, 4), "notes.txt", "text/plain", "first\nsecond\n");

    // Unlike a missing path, which is skipped, reading a missing file ahead throws.
    EXPECT_THROW(ReadAttachmentFile(QFileInfo(dir_.filePath("deleted.pdf"))), MessageError);
}

TEST_F(OutgoingMessageTest, TrackingLineAndReturnPathCanNameDifferentAddresses)
{
    // The response editor's test: Return-Path is the sender, the tracking
    // line and To the address the user typed.
    OutgoingMessageFields fields = sequenceMessage();
    // recipient and destEmail match, while returnPath names the sender, so each header must take
    // its value from its own field.
    fields.recipient = QStringLiteral("typed@y.test");
    fields.returnPath = QStringLiteral("news@shop.test");
    fields.destEmail = QStringLiteral("typed@y.test");
    const OutgoingMessage built(fields);
    EXPECT_TRUE(built.serialise().startsWith("Return-Path: news@shop.test\r\nmox_Dest_Email: typed@y.test\r\n"));
    EXPECT_EQ(built.recipients(), QStringList{"typed@y.test"});
}

TEST_F(OutgoingMessageTest, BodyLayoutFollowsWhichTextsAreGiven)
{
    struct Case {
        const char* name;
        QString html;
        QString plain;
        bool missingAttachmentOnly;
        QStringList partTypes;
    };
    // The first two cases show that HTML made only of blanks and line breaks counts as absent;
    // plain text made of blanks counts as absent too.
    const Case cases[] = {
        {"only plain", "", "Hello", false, {"text/plain"}},
        {"HTML of blanks and line breaks counts as blank", " \r\n\t\n   \r\n", "Hello", false, {"text/plain"}},
        {"only HTML", "<p>Hi</p>", "  \r\n ", false, {"text/html"}},
        {"nothing at all", "", "", false, {}},
        {"only a deleted attachment", "", "", true, {}},
    };
    for (const Case& c : cases) {
        OutgoingMessageFields fields = sequenceMessage();
        fields.html = c.html;
        fields.plain = c.plain;
        // A path that does not exist adds no part, so the last two cases must produce the same
        // empty body.
        fields.attachmentPaths = c.missingAttachmentOnly ? QStringList{dir_.filePath("gone.doc")} : QStringList{};
        auto message = ParseWithGMime(OutgoingMessage(fields).serialise());
        ASSERT_TRUE(message) << c.name;
        GMimeObject* body = g_mime_message_get_mime_part(message.get());
        // Even with no parts at all, the body stays multipart/mixed rather than becoming empty or
        // a single part.
        ASSERT_TRUE(body && GMIME_IS_MULTIPART(body)) << c.name;
        EXPECT_EQ(MimeTypeOf(body), QStringLiteral("multipart/mixed")) << c.name;
        QStringList types;
        for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(body)); ++i)
            types.append(MimeTypeOf(g_mime_multipart_get_part(GMIME_MULTIPART(body), i)));
        EXPECT_EQ(types, c.partTypes) << c.name;
        const QString preamble = QString::fromUtf8(g_mime_multipart_get_prologue(GMIME_MULTIPART(body)));
        // Uses the same trimmed-blank rule as the cases: HTML text becomes the preamble only when
        // it is not blank.
        const bool hasHtml = !c.html.trimmed().isEmpty();
        EXPECT_EQ(SplitLines(preamble), hasHtml ? SplitLines(c.html) : QStringList{FixedPreamble}) << c.name;
    }
}

TEST_F(OutgoingMessageTest, LongHtmlLinesStayWithinTheLineLimit)
{
    // Editors often write a whole page on one line; on the wire no line may
    // pass 998 octets, and the HTML part must still carry the line whole.
    OutgoingMessageFields fields = sequenceMessage();
    // "Ж" takes 2 bytes in UTF-8, so this single line is 3 + 3000 + 4 = 3007 octets.
    fields.html = QString::fromUtf8("<p>") + QString::fromUtf8("Ж").repeated(1500) + QStringLiteral("</p>");
    const QByteArray wire = OutgoingMessage(fields).serialise();
    // Splitting at LF leaves each CR on its piece, so 1000 bounds 998 octets plus the line end.
    for (const QByteArray& line : wire.split('\n'))
        ASSERT_LE(line.size(), 1000) << "line longer than 998 octets plus CR LF";

    auto message = ParseWithGMime(wire);
    ASSERT_TRUE(message);
    GMimeMultipart* body = GMIME_MULTIPART(g_mime_message_get_mime_part(message.get()));
    // Decoding must remove every soft break the transfer encoding added, giving back the unbroken
    // line.
    EXPECT_EQ(DecodedText(g_mime_multipart_get_part(body, 0)), fields.html);
    // The prologue cannot be transfer-encoded, so it is folded into lines; joining them with
    // nothing must restore the HTML, so folding only inserts line breaks.
    EXPECT_EQ(SplitLines(QString::fromUtf8(g_mime_multipart_get_prologue(body))).join(QString()), fields.html);
}

TEST_F(OutgoingMessageTest, HeaderInjectionAndBadAddressesAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(OutgoingMessageFields&)> change;
    };
    // Covers CR LF, bare LF and bare CR in each header field, three ways of listing two
    // recipients, a blank recipient, a recipient without a domain, one with a display name, a
    // group, and a NUL in the subject.
    const Case cases[] = {
        {"recipient with a Bcc line", [](auto& f) { f.recipient = "ann@x.test\r\nBcc: spy@y.test"; }},
        {"recipient with a bare LF", [](auto& f) { f.recipient = "ann@x.test\nBcc: spy@y.test"; }},
        {"recipient with a bare CR", [](auto& f) { f.recipient = "ann@x.test\rBcc: spy@y.test"; }},
        {"two recipients, comma", [](auto& f) { f.recipient = "ann@x.test, spy@y.test"; }},
        {"two recipients, blank", [](auto& f) { f.recipient = "ann@x.test spy@y.test"; }},
        {"two recipients, semicolon", [](auto& f) { f.recipient = "ann@x.test;spy@y.test"; }},
        {"no recipient", [](auto& f) { f.recipient = "   "; }},
        {"recipient without domain", [](auto& f) { f.recipient = "ann"; }},
        {"recipient with display name", [](auto& f) { f.recipient = "Ann <ann@x.test>"; }},
        {"recipient group", [](auto& f) { f.recipient = "friends: ann@x.test;"; }},
        {"tracking line with a line break", [](auto& f) { f.destEmail = "ann@x.test\r\nX-Evil: 1"; }},
        {"return path with a line break", [](auto& f) { f.returnPath = "ann@x.test\nX-Evil: 1"; }},
        {"sender with a line break", [](auto& f) { f.fromEmail = "news@shop.test\r\nBcc: spy@y.test"; }},
        {"sender name with a line break", [](auto& f) { f.fromName = "Shop\r\nBcc: spy@y.test"; }},
        {"subject with a line break", [](auto& f) { f.subject = "Hello\r\nBcc: spy@y.test"; }},
        {"subject with a NUL", [](auto& f) { f.subject = QString("Hello") + QChar(0) + "x"; }},
    };
    for (const Case& c : cases) {
        OutgoingMessageFields fields = sequenceMessage();
        c.change(fields);
        // The constructor itself must refuse, before serialise() is ever called.
        EXPECT_THROW(OutgoingMessage{fields}, MessageError) << c.name;
    }

    OutgoingMessageFields fields = sequenceMessage();
    // Besides the error type, the message must name the field that was refused.
    fields.recipient = "ann@x.test\r\nBcc: spy@y.test";
    try {
        OutgoingMessage{fields};
        // Reached only if the constructor did not throw.
        FAIL() << "no error";
    } catch (const MessageError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("recipient")) << error.what();
    }
}

// A test message is one text/plain part without the tracking headers, so Content-Transfer-Encoding
// appears among the top-level headers.
TEST(BuildTestMessage, IsOnePlainTextPartInUtf8)
{
    // The last line is Cyrillic, so the body needs a 7-bit encoding; the " " line checks that a
    // blank line survives.
    const QStringList body = {"Welcome to Velmora Auto-responder",
                              "If you have received this email then your SMTP settings are correct",
                              "Thank you for using Velmora Auto-Responder", " ",
                              QString::fromUtf8("Velmora- Привет")};
    const OutgoingMessage built = BuildTestMessage("me@shop.test", "Velmora Autoresponder", "you@x.test",
                                                   "Test email from Velmora Auto-responder", body.join("\r\n"));
    const QByteArray wire = built.serialise();
    EXPECT_TRUE(HasOnlyCrLfLineEnds(wire));
    EXPECT_EQ(HeaderNames(wire), QStringList({"From", "Reply-To", "To", "Subject", "Date", "MIME-Version",
                                              "Content-Type", "Content-Transfer-Encoding"}));
    EXPECT_EQ(built.envelopeFrom(), QStringLiteral("me@shop.test"));
    EXPECT_EQ(built.recipients(), QStringList{"you@x.test"});

    auto message = ParseWithGMime(wire);
    ASSERT_TRUE(message);
    EXPECT_STREQ(g_mime_message_get_subject(message.get()), "Test email from Velmora Auto-responder");
    EXPECT_EQ(NameAt(g_mime_message_get_from(message.get()), 0), QStringLiteral("Velmora Autoresponder"));
    EXPECT_EQ(AddressAt(g_mime_message_get_from(message.get()), 0), QStringLiteral("me@shop.test"));
    EXPECT_EQ(AddressAt(g_mime_message_get_reply_to(message.get()), 0), QStringLiteral("me@shop.test"));
    EXPECT_EQ(AddressAt(g_mime_message_get_to(message.get()), 0), QStringLiteral("you@x.test"));
    GMimeObject* part = g_mime_message_get_mime_part(message.get());
    ASSERT_TRUE(GMIME_IS_TEXT_PART(part));
    EXPECT_EQ(MimeTypeOf(part), QStringLiteral("text/plain"));
    // The body was joined with CR LF but is compared joined with LF, which passes because the
    // check goes through SplitLines.
    expectUtf8SevenBitText(part, body.join("\n"));

    // A line break in the recipient and an empty sender are both refused.
    EXPECT_THROW(BuildTestMessage("me@shop.test", "", "you@x.test\r\nBcc: spy@y.test", "s", "b"), MessageError);
    EXPECT_THROW(BuildTestMessage("", "", "you@x.test", "s", "b"), MessageError);
}

} // namespace
} // namespace mox
