/*
 * Tests IncomingMessage, which parses raw message bytes into a decoded subject, sender address and
 * name, date, the body lines outside any part, and the text parts in order. bounceSearchLines
 * joins these lines, and the bounce tests look in them for the one line holding DestEmailTag and
 * read its address with GetDestEmailFromLine. The helpers build CR LF input, and bytes that are no
 * message must throw MessageError.
 */
#include "IncomingMessage.h"

#include "BounceLine.h"
#include "OutgoingMessage.h"

#include <QFile>

#include <gtest/gtest.h>

namespace mox {
namespace {

// Messages come from the POP3 server with CR LF line ends.
QByteArray crlf(QByteArray text)
{
    // Every CR LF is first turned into LF, so the second replace cannot double a CR: "a\r\nb\n"
    // becomes "a\nb\n" and then "a\r\nb\r\n".
    return text.replace("\r\n", "\n").replace("\n", "\r\n");
}

QByteArray postfixBounce()
{
    // MOX_MAIL_TEST_DATA is pasted in as a string literal in front of the file name.
    QFile file(QStringLiteral(MOX_MAIL_TEST_DATA "/postfix-bounce.eml"));
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "missing fixture";
    return crlf(file.readAll());
}

// A delivery report up to the start of its second part (boundary "b"):
// the caller writes that part's header and body.
QByteArray deliveryReportHead()
{
    return crlf("From: MAILER-DAEMON@mail.rig.test\n"
                "Subject: Undelivered Mail Returned to Sender\n"
                "MIME-Version: 1.0\n"
                "Content-Type: multipart/report; report-type=delivery-status; boundary=\"b\"\n"
                "\n"
                "--b\n"
                "Content-Type: text/plain\n"
                "\n"
                "Delivery failed.\n"
                "--b\n");
}

// Matches the tag in any letter case, as GetDestEmailFromLine does, so no line it would read is
// missed here.
QStringList linesWithTag(const QStringList& lines)
{
    QStringList found;
    for (const QString& line : lines) {
        if (line.contains(QLatin1String(DestEmailTag), Qt::CaseInsensitive))
            found.append(line);
    }
    return found;
}

QStringList partTypes(const IncomingMessage& message)
{
    QStringList types;
    for (const IncomingPart& part : message.parts())
        types.append(part.contentType);
    return types;
}

TEST(IncomingMessage, ReadsASinglePartMessage)
{
    const IncomingMessage message(crlf(
        "Return-Path: <Ann.Smith@Example.TEST>\n"
        "From: =?utf-8?B?0JDQvdC90LAg0KHQvNC40YI=?= <Ann.Smith@Example.TEST>\n"
        "To: responder@rig.test\n"
        "Subject: =?UTF-8?Q?Subscribe_=D0=BC=D0=B5=D0=BD=D1=8F?=\n"
        "Date: Wed, 10 Jun 2026 10:00:00 +0300\n"
        "MIME-Version: 1.0\n"
        "Content-Type: text/plain; charset=windows-1251\n"
        "Content-Transfer-Encoding: quoted-printable\n"
        "\n"
        "Name: =C0=ED=ED=E0\n"
        "\n"
        "Phone: 555\n"));

    EXPECT_EQ(message.subject(), QString::fromUtf8("Subscribe меня"));
    EXPECT_EQ(message.senderAddress(), QStringLiteral("Ann.Smith@Example.TEST"));
    EXPECT_EQ(message.senderName(), QString::fromUtf8("Анна Смит"));
    // The sent 10:00 at +03:00 is 07:00 UTC, and the date keeps its offset rather than being
    // converted to UTC.
    EXPECT_EQ(message.date().toUTC(), QDateTime(QDate(2026, 6, 10), QTime(7, 0), Qt::UTC));
    EXPECT_EQ(message.date().offsetFromUtc(), 3 * 3600);
    // The quoted-printable body is decoded with the declared charset, and the blank line between
    // the fields is kept as an empty entry.
    EXPECT_EQ(message.bodyLines(), QStringList({QString::fromUtf8("Name: Анна"), "", "Phone: 555"}));
    // A message that is not multipart has its text in bodyLines and no parts.
    EXPECT_TRUE(message.parts().isEmpty());
}

TEST(IncomingMessage, ReadsTheTextOutsidePartsAndEveryPartInOrder)
{
    const IncomingMessage message(crlf(
        "From: Bob <bob@x.test>\n"
        "Subject: subscribe\n"
        "MIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"outer\"\n"
        "\n"
        "Name: Bob\n"
        "City: Oslo\n"
        "--outer\n"
        "Content-Type: text/plain; charset=utf-8\n"
        "Content-Transfer-Encoding: base64\n"
        "\n"
        "0J/RgNC40LLQtdGCLCDQvNC40YAhDQrQktGC0L7RgNCw0Y8g0YHRgtGA0L7QutCwDQo=\n"
        "--outer\n"
        "Content-Type: application/pdf; name=offer.pdf\n"
        "Content-Transfer-Encoding: base64\n"
        "\n"
        "JVBERi0xLjQK\n"
        "--outer\n"
        "Content-Type: multipart/alternative; boundary=\"inner\"\n"
        "\n"
        "--inner\n"
        "Content-Type: TEXT/HTML; charset=utf-8\n"
        "Content-Transfer-Encoding: quoted-printable\n"
        "\n"
        "<p>=D0=9F=D1=80=D0=B8=D0=B2=D0=B5=D1=82</p>\n"
        "--inner--\n"
        "--outer--\n"));

    EXPECT_EQ(message.subject(), QStringLiteral("subscribe"));
    EXPECT_EQ(message.senderAddress(), QStringLiteral("bob@x.test"));
    EXPECT_EQ(message.senderName(), QStringLiteral("Bob"));
    EXPECT_FALSE(message.date().isValid());
    // The text before the first --outer boundary is the body; the parts hold only what lies inside
    // boundaries.
    EXPECT_EQ(message.bodyLines(), QStringList({"Name: Bob", "City: Oslo"}));
    // The PDF is no text and is left out; the nested part follows in order.
    ASSERT_EQ(partTypes(message), QStringList({"text/plain", "text/html"}));
    // Each part's lines are its content with the transfer encoding undone: base64 for the first,
    // quoted-printable for the second. The second was declared TEXT/HTML and is listed in lower
    // case.
    EXPECT_EQ(message.parts()[0].lines, QStringList({QString::fromUtf8("Привет, мир!"), QString::fromUtf8("Вторая строка")}));
    EXPECT_EQ(message.parts()[1].lines, QStringList({QString::fromUtf8("<p>Привет</p>")}));
    // bounceSearchLines is the body lines followed by each part's lines, in part order.
    EXPECT_EQ(message.bounceSearchLines(),
              message.bodyLines() + message.parts()[0].lines + message.parts()[1].lines);
}

TEST(IncomingMessage, PostfixBounceQuotesTheTrackingLineInAPart)
{
    struct Variant {
        const char* returnedType;
        const char* expectedType;
    };
    const Variant variants[] = {
        {"message/rfc822", "message/rfc822"},
        {"text/rfc822-headers", "text/rfc822-headers"},
    };
    for (const Variant& v : variants) {
        QByteArray raw = postfixBounce();
        // QByteArray::replace changes every occurrence in place; for the message/rfc822 variant it
        // puts back the same text.
        raw.replace("Content-Type: message/rfc822", QByteArray("Content-Type: ") + v.returnedType);
        const IncomingMessage bounce(raw);

        EXPECT_EQ(bounce.subject(), QStringLiteral("Undelivered Mail Returned to Sender")) << v.returnedType;
        EXPECT_EQ(bounce.senderAddress(), QStringLiteral("MAILER-DAEMON@mail.rig.test")) << v.returnedType;
        EXPECT_EQ(bounce.bodyLines().value(0), QStringLiteral("This is a MIME-encapsulated message."));
        EXPECT_TRUE(linesWithTag(bounce.bodyLines()).isEmpty()) << v.returnedType;
        ASSERT_EQ(partTypes(bounce), QStringList({"text/plain", "message/delivery-status", v.expectedType}));
        EXPECT_TRUE(bounce.parts()[1].lines.contains("Final-Recipient: rfc822; x@rig.test")) << v.returnedType;

        const QStringList tagged = linesWithTag(bounce.bounceSearchLines());
        // ASSERT before indexing tagged[0]: exactly one tagged line is expected across all
        // searched lines, and it must lie in the third part.
        ASSERT_EQ(tagged.size(), 1) << v.returnedType;
        EXPECT_TRUE(bounce.parts()[2].lines.contains(tagged[0])) << v.returnedType;
        EXPECT_EQ(GetDestEmailFromLine(tagged[0]), QStringLiteral("x@rig.test")) << v.returnedType;
    }
}

TEST(IncomingMessage, BouncesOfOurOwnMessagesGiveBackTheRecipient)
{
    OutgoingMessageFields fields;
    fields.fromEmail = "responder@rig.test";
    fields.recipient = fields.returnPath = fields.destEmail = "ann@x.test";
    fields.subject = "Welcome";
    fields.html = "<p>Welcome</p>";
    fields.plain = "Welcome";
    const QByteArray sent = OutgoingMessage(fields).serialise();

    // A report that returns the whole message.
    const QByteArray report = deliveryReportHead() + crlf("Content-Type: message/rfc822\n\n") + sent + crlf("\n--b--\n");
    // A report that quotes the header in its own text.
    QByteArray quoted = crlf("From: postmaster@other.test\nSubject: failure notice\n\n"
                             "Sorry, we were unable to deliver your message.\n\n--- Below this line is a copy ---\n\n");
    // The sent message's header block, up to its first blank line, is copied line by line behind
    // "> ", as a reply quotes it.
    for (const QByteArray& line : sent.left(sent.indexOf("\r\n\r\n")).split('\n'))
        quoted += "> " + line + "\n";

    // Whether the header comes back as a message/rfc822 part or quoted in plain text, it must give
    // one tagged line and the recipient.
    for (const QByteArray& raw : {report, quoted}) {
        const QStringList tagged = linesWithTag(IncomingMessage(raw).bounceSearchLines());
        ASSERT_EQ(tagged.size(), 1);
        EXPECT_EQ(GetDestEmailFromLine(tagged[0]), QStringLiteral("ann@x.test"));
    }
}

// A stray NUL byte in a part must not hide the text after it: neither the
// labelled lines of a request nor the tracking line of a delivery report.
TEST(IncomingMessage, NulByteKeepsTheRestOfAPart)
{
    // The zero byte is kept in a QByteArray and joined with +, because a \0 inside a C string
    // literal would end the text when it is turned into a QByteArray.
    const QByteArray nul(1, '\0');
    const QByteArray reportHead = deliveryReportHead();
    struct Case {
        const char* name;
        QByteArray raw;
        QString wantedLine; // a line that must be read in full
        bool bounce;        // the line is the tracking line of a report
    };
    // The first two cases seek a label line in a plain message's body; the last two seek the
    // tracking line in a report's second part.
    const Case cases[] = {
        {"text/plain, NUL before the label",
         crlf("From: ann@x.test\nSubject: subscribe\nContent-Type: text/plain; charset=utf-8\n\nHello" + nul
              + "\nName: Ann\nCity: Oslo\n"),
         "Name: Ann", false},
        {"text/plain in an undeclared 8-bit charset, NUL before the label",
         crlf("From: ann@x.test\nSubject: subscribe\nContent-Type: text/plain\n\nCaf\xe9" + nul
              + "\nName: Ann\n"),
         "Name: Ann", false},
        {"text/rfc822-headers, NUL before the tracking line",
         reportHead + crlf("Content-Type: text/rfc822-headers\n\nFrom: responder@rig.test\nX-Junk: a" + nul
                           + "b\nmox_Dest_Email: x@rig.test\n\n--b--\n"),
         "mox_Dest_Email: x@rig.test", true},
        {"message/delivery-status, NUL before the tracking line",
         reportHead + crlf("Content-Type: message/delivery-status\n\nReporting-MTA: dns; mail.rig.test\n\n"
                           "Final-Recipient: rfc822; x@rig.test" + nul
                           + "\nmox_Dest_Email: x@rig.test\n\n--b--\n"),
         "mox_Dest_Email: x@rig.test", true},
    };
    for (const Case& c : cases) {
        const IncomingMessage message(c.raw);
        const QStringList lines = message.bounceSearchLines();
        // On failure the lines read are joined with | to show where the text stopped.
        EXPECT_TRUE(lines.contains(c.wantedLine)) << c.name << ": " << lines.join('|').toStdString();
        if (c.bounce) {
            const QStringList tagged = linesWithTag(lines);
            EXPECT_EQ(tagged.size(), 1) << c.name;
            EXPECT_EQ(GetDestEmailFromLine(tagged.value(0)), QStringLiteral("x@rig.test")) << c.name;
        }
    }
}

TEST(IncomingMessage, HeaderOnlyInputGivesSubjectAndSender)
{
    struct Case {
        const char* name;
        QByteArray raw;
        QString subject;
    };
    // TOP n 0 is the POP3 command that returns only the header, with or without its closing blank
    // line. No case may leave body lines or parts, even where the header declares multipart.
    const Case cases[] = {
        {"TOP n 0 with the blank line", crlf("From: ann@x.test\nSubject: Please subscribe\n\n"), "Please subscribe"},
        {"TOP n 0 without the blank line", crlf("From: ann@x.test\nSubject: Please subscribe\n"), "Please subscribe"},
        {"header of a multipart message",
         crlf("From: ann@x.test\nSubject: Please subscribe\nMIME-Version: 1.0\n"
              "Content-Type: multipart/mixed; boundary=\"x\"\n\n"),
         "Please subscribe"},
        {"raw UTF-8 subject", crlf("From: ann@x.test\nSubject: Подписка\n\n"), QString::fromUtf8("Подписка")},
        {"no subject", crlf("From: ann@x.test\n\n"), ""},
    };
    for (const Case& c : cases) {
        const IncomingMessage message(c.raw);
        EXPECT_EQ(message.subject(), c.subject) << c.name;
        EXPECT_EQ(message.senderAddress(), QStringLiteral("ann@x.test")) << c.name;
        EXPECT_TRUE(message.bodyLines().isEmpty()) << c.name;
        EXPECT_TRUE(message.parts().isEmpty()) << c.name;
    }
}

TEST(IncomingMessage, InputThatIsNoMessageIsAClearError)
{
    struct Case {
        const char* name;
        QByteArray raw;
    };
    // Empty input, text with no header line, a header line with no name, an mbox From separator
    // alone and binary bytes must all throw MessageError. The binary case is given an explicit
    // size so its zero bytes are kept.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"text without a header", crlf("just some words\nand some more\n")},
        {"binary bytes", QByteArray("\x00\x01\x02\xff\xfe\x80garbage\x00\n\n\x00", 18)},
        {"header line without a name", crlf(": no name\n\nbody\n")},
        {"mbox separator line only", crlf("From someone Wed Jun 10 10:00:00 2026\n")},
    };
    for (const Case& c : cases)
        EXPECT_THROW(IncomingMessage{c.raw}, MessageError) << c.name;
}

} // namespace
} // namespace mox
