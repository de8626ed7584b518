// A message assembled from database rows goes out through the real SMTP
// server and is fetched back over POP3 as the recipient receives it.
#include "Attachments.h"
#include "ClientSettings.h"
#include "IncomingMessage.h"
#include "MailRig.h"
#include "MergeRows.h"
#include "OutgoingMessage.h"
#include "Pop3Client.h"
#include "SmtpClient.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace mox;

namespace {

// QVariantMap sorts its keys, and keys() and the value iterators walk it in that same order, so
// each column name stays paired with its own value.
RowView row(const QVariantMap& values)
{
    return RowView(values.keys(), QVector<QVariant>(values.cbegin(), values.cend()));
}

// The base64 body of the part whose file name is given, decoded.
QByteArray attachmentBytes(const QByteArray& raw, const QByteArray& fileName)
{
    // The part is found by its filename parameter; a missing part gives an empty array.
    const qsizetype named = raw.indexOf("filename=" + fileName);
    if (named < 0)
        return {};
    // The blank line after the part's headers may be CRLF CRLF or LF LF; the earlier one wins and
    // the body starts past it, so LF LF at 100 and CRLF CRLF at 120 give a body starting at 102.
    qsizetype body = raw.indexOf("\r\n\r\n", named);
    const qsizetype lf = raw.indexOf("\n\n", named);
    body = (body < 0 || (lf >= 0 && lf < body)) ? lf + 2 : body + 4;
    // The body runs to the next line starting with "--", the boundary, and what lies between is
    // decoded as base64.
    const qsizetype end = raw.indexOf("\n--", body);
    return QByteArray::fromBase64(raw.mid(body, end - body));
}

} // namespace

TEST(MessageRoundTrip, AssembledMessageArrivesWithItsHeaderOrderPartsAndAttachment)
{
    MOX_REQUIRE_RIG();
    const auto& rig = test::MailRig::instance();
    const test::RigUser alice = rig.user("alice");
    // The mailbox is emptied first so the message fetched back can only be the one sent here.
    rig.clearMailbox("alice");

    test::TestDatabase db;
    db.exec("UPDATE TBLSETUP SET COMPANYNAME = 'Mox & Co', TELEPHONE = '+44 1234'");
    QTemporaryDir dir;
    // 70000 bytes from i * 31 + 7, cut to char, are far from text, so the file goes out as base64
    // over many lines and must come back byte for byte.
    QByteArray binary(70000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 31 + 7);
    QFile file(dir.filePath("price-list.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(binary);
    file.close();
    // The attachment is filed under response 2, follow-up 1, the pair AddAttachments() reads
    // below.
    db.exec("INSERT INTO TBLATTACHMENT (ID, IDRESPONSE, FOLLOWUP, FILENAME) VALUES ('A1', 2, 1, '" + file.fileName() + "')");

    const RowView responder = row({{"FROMEMAIL", "responder@rig.test"}, {"FROMNAME", "Mox Responder"},
                                   {"SUBRULE", "subscribe"}, {"USUBRULE", "unsubscribe"}});
    // The subject holds a merge field on purpose: the check further down shows subjects are not
    // merged.
    const RowView message = row({{"TITLE", "Welcome"}, {"SUBJECT", QString::fromUtf8("Добро пожаловать [FIRST_NAME]")}});
    // The "<b>" in the first name must be escaped in the HTML part and kept as is in the plain
    // part.
    const RowView subscriber = row({{"EMAIL", alice.address}, {"FIRST_NAME", QString::fromUtf8("Анна <b>")}});

    OutgoingMessageFields f;
    f.fromEmail = "responder@rig.test";
    f.fromName = "Mox Responder";
    f.recipient = alice.address;
    f.returnPath = alice.address;
    f.destEmail = alice.address;
    f.subject = message.text("SUBJECT");
    // true merges for HTML and escapes values; false merges the plain text, where the lower-case
    // [first_name] is still found.
    f.html = MergeFields(responder, message, subscriber, true,
                         QString::fromUtf8("<p>Здравствуйте, [FIRST_NAME]!</p>\n<p>[*Your Company Name]</p>"));
    f.plain = MergeFields(responder, message, subscriber, false,
                          "Hello [first_name], call [*Your Company Telephone].");
    AddAttachments(2, 1, f.attachmentPaths);
    const OutgoingMessage out(f);

    SmtpSettings smtp;
    smtp.host = rig.host();
    smtp.port = rig.smtpPort();
    smtp.tlsUse = TlsUse::UseExplicitTls;
    SmtpClient sender;
    sender.configure(smtp, TlsSettingsFor(smtp.host, smtp.port, 1));
    sender.connect();
    // The envelope sender and recipients come from the message object, not from the header fields.
    sender.send(out.envelopeFrom(), out.recipients(), out.serialise());
    sender.disconnect();
    // Delivery happens after the SMTP session ends, so POP3 is read only once the mailbox shows
    // the message.
    ASSERT_TRUE(rig.waitForMessages("alice", 1));

    Pop3Settings pop3;
    pop3.host = rig.host();
    pop3.port = rig.pop3Port();
    pop3.userName = alice.login;
    pop3.password = alice.password;
    Pop3Client reader;
    reader.configure(pop3, TlsSettingsFor(pop3.host, pop3.port, 1));
    reader.connect();
    QByteArray raw;
    const int count = reader.messageCount();
    // Messages are scanned until the one carrying the attachment's file name is found; the loop
    // stops as soon as raw is set.
    for (int i = 1; i <= count && raw.isEmpty(); ++i) {
        const QByteArray candidate = reader.retrieve(i);
        if (candidate.contains("filename=price-list.bin"))
            raw = candidate;
    }
    reader.disconnect();
    ASSERT_FALSE(raw.isEmpty());

    // On the wire our two lines open the header block. At delivery the
    // server replaces any Return-Path with the envelope sender and puts its
    // trace lines on top; the tracking line stays ahead of the standard
    // fields, where bounce reports quote it.
    EXPECT_TRUE(out.serialise().startsWith("Return-Path: " + alice.address.toUtf8() + "\r\nmox_Dest_Email: "
                                           + alice.address.toUtf8() + "\r\n"));
    // Split on CRLF or bare LF, whichever the server used.
    const QStringList lines = QString::fromUtf8(raw).split(QRegularExpression("\r?\n"));
    // At delivery the first line is the server's Return-Path with the envelope sender in brackets,
    // not the recipient's address written into the header.
    EXPECT_EQ(lines.value(0), "Return-Path: <responder@rig.test>");
    // The tracking line is not first, since the server's lines come above it, but From: must
    // follow it directly.
    const int dest = static_cast<int>(lines.indexOf("mox_Dest_Email: " + alice.address));
    ASSERT_GT(dest, 0);
    const int from = static_cast<int>(lines.indexOf(QRegularExpression("^From: .*")));
    EXPECT_EQ(from, dest + 1);

    const IncomingMessage in(raw);
    EXPECT_EQ(in.subject(), QString::fromUtf8("Добро пожаловать [FIRST_NAME]")); // the subject is never merged
    EXPECT_EQ(in.senderAddress(), "responder@rig.test");
    EXPECT_EQ(in.senderName(), "Mox Responder");
    QStringList types;
    for (const IncomingPart& p : in.parts())
        types.append(p.contentType);
    // HTML part first, then plain text.
    EXPECT_EQ(types, QStringList({"text/html", "text/plain"}));
    EXPECT_EQ(in.parts().at(0).lines.join('\n'),
              QString::fromUtf8("<p>Здравствуйте, Анна &lt;b&gt;!</p>\n<p>Mox &amp; Co</p>"));
    EXPECT_EQ(in.parts().at(1).lines.join('\n'), QString::fromUtf8("Hello Анна <b>, call +44 1234."));
    EXPECT_EQ(in.bodyLines().join('\n'), in.parts().at(0).lines.join('\n')); // the HTML is the preamble too
    EXPECT_EQ(attachmentBytes(raw, "price-list.bin"), binary);
    EXPECT_TRUE(raw.contains("multipart/mixed"));
}
