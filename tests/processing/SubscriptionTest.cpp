// The road of one subscription against the loopback mail rig: the request
// in the auto-responder's mailbox, the list row, and the sequence message in
// the subscriber's mailbox (the rules themselves: PassRulesTest), and a
// removal end to end.
#include "MailRig.h"
#include "PassTestSupport.h"

#include "IncomingMessage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace mox;
using namespace mox::test;

namespace {

// Runs only on the mail rig. It empties the responder and subscriber mailboxes before and after
// each test, because the checks count what those mailboxes hold.
class Subscription : public PassFixture {
protected:
    void SetUp() override
    {
        MOX_REQUIRE_RIG();
        rig().clearMailbox(QStringLiteral("responder"));
        rig().clearMailbox(QStringLiteral("subscriber"));
    }
    // Other tests count these mailboxes too.
    void TearDown() override
    {
        // Mirrors SetUp: without a rig there are no mailboxes to clear.
        if (MailRig::available())
            for (const char* name : {"responder", "subscriber"})
                rig().clearMailbox(QString::fromLatin1(name));
    }
    static const MailRig& rig() { return MailRig::instance(); }

    void deliverRequest(const QString& from, const QString& subject, const QString& body = QString())
    {
        rig().deliver(QStringLiteral("responder"), PersonalMessage(from, QStringLiteral("responder@rig.test"), subject, body));
    }
    // Sorted by EMAIL, then ID, so row positions are stable across runs.
    QList<QVariantMap> listRows() { return rows(QStringLiteral("SELECT * FROM EMLNEWS ORDER BY EMAIL, ID")); }
};

// Returns the lines of the first part whose content type matches exactly, joined with line feeds.
// It returns an empty string when no part matches, which makes the contains checks fail.
QString PartText(const IncomingMessage& mail, const QString& type)
{
    for (const IncomingPart& part : mail.parts())
        if (part.contentType == type)
            return part.lines.join(QLatin1Char('\n'));
    return QString();
}

} // namespace

TEST_F(Subscription, RequestAddsTheRowAndMessageOneGoesOutInTheSamePass)
{
    // The extra columns give the three extraction rules somewhere to write.
    createListTable(QStringLiteral("EMLNEWS"), {QStringLiteral("FIRSTNAME STR40"), QStringLiteral("CITY STR40"),
                                                QStringLiteral("SUBJ STR80")});
    ResponderSetup responder;
    responder.useRig();
    addResponder(responder);
    // Rules match text before the ":" separator in the body. For example, "First name:Ann" fills
    // FIRSTNAME with Ann, and "Город: Москва" fills CITY with Москва, which the plain-text check
    // below shows carries no leading space.
    addRule(2, QStringLiteral("First name"), QStringLiteral("FIRSTNAME"));
    addRule(2, QString::fromUtf8("Город"), QStringLiteral("CITY"));
    // This rule takes its value from the message's subject rather than its body, so SUBJ gets
    // "Please subscribe me".
    addRule(2, QStringLiteral("*email subject"), QStringLiteral("SUBJ"));
    // Feeds the [*Your Company Name] placeholder, which is expected to read "Mox Shop" in the HTML
    // part.
    db.exec(QStringLiteral("UPDATE TBLSETUP SET COMPANYNAME = 'Mox Shop'"));
    SequenceMessage welcome;
    welcome.html = QStringLiteral("<p>Hello [FIRSTNAME] from [*Your Company Name]</p>");
    welcome.plain = QString::fromUtf8("Hello [FIRSTNAME], greetings to [CITY]");
    addMessage(2, welcome);
    QTemporaryDir files;
    const QString attachment = files.filePath(QStringLiteral("price list.txt"));
    QFile file(attachment);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("tea 3.50\n");
    file.close();
    // Attached to responder 2, follow-up 1, so it travels with the welcome message. Sql quotes the
    // path, which contains a space.
    db.exec(QStringLiteral("INSERT INTO TBLATTACHMENT (ID, IDRESPONSE, FOLLOWUP, FILENAME) VALUES ('A1', 2, 1, %1)")
                .arg(Sql(attachment)));

    deliverRequest(QStringLiteral("Sub Scriber <subscriber@rig.test>"), QStringLiteral("Please subscribe me"),
                   QString::fromUtf8("Hello,\nFirst name:Ann\nГород: Москва\n"));

    // The row as the POP3 phase left it, seen when the follow-up phase starts.
    QList<QVariantMap> added;
    // The snapshot is taken when the follow-up phase logs its first line: after the POP3 phase has
    // added the row, but before the welcome message moves its FOLLOWUP on.
    RecordingObserver observer;
    observer.onLine = [&](const LogLine& line, ProcessingPass&) {
        if (line.text.startsWith(QLatin1String("AR: Processing Follow-ups")))
            added = listRows();
    };
    const PassRun run = runPass(&observer);
    SCOPED_TRACE(run.joined().toStdString());

    for (const char* expected : {"POP3: Messages on server 1", "POP3: <b>Subject: Please subscribe me</b>",
                                 "POP3: Processing Message from subscriber@rig.test", "SMTP: Emails to process: 1 on Welcome",
                                 "SMTP: Email sent to subscriber@rig.test"})
        EXPECT_TRUE(run.has(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(run.countStartingWith(QStringLiteral("ERR")), 0);

    ASSERT_EQ(added.size(), 1);
    expectNewSubscriberFromMoscow(added.first());

    const QList<QVariantMap> after = listRows();
    ASSERT_EQ(after.size(), 1);
    // FOLLOWUP is 1 because sequence message 1 was sent and recorded in the same pass.
    EXPECT_EQ(after.first().value("FOLLOWUP").toInt(), 1);
    const QList<QVariantMap> history = rows(QStringLiteral("SELECT EMAIL, RESPONSEID, FOLLOWUP, SENDRESULT FROM TBLEMAILHISTORY"));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().value("EMAIL").toString(), QStringLiteral("subscriber@rig.test"));
    EXPECT_EQ(history.first().value("RESPONSEID").toLongLong(), 2);
    EXPECT_EQ(history.first().value("FOLLOWUP").toInt(), 1);
    EXPECT_EQ(history.first().value("SENDRESULT").toString(), QStringLiteral("OK"));
    EXPECT_TRUE(rig().messages(QStringLiteral("responder")).isEmpty()); // the request was deleted

    // Delivery to the subscriber's mailbox happens after the pass, so the test waits for it.
    ASSERT_TRUE(rig().waitForMessages(QStringLiteral("subscriber"), 1));
    const QByteArray raw = rig().messages(QStringLiteral("subscriber")).first();
    // The tracking line leads the message's own header block, right after
    // the lines the receiving servers put on top (Postfix drops a sender's
    // Return-Path line and delivery writes the envelope's; the line as sent
    // is checked against the fake server in the fault tests).
    const qsizetype dest = raw.indexOf("\nmox_Dest_Email: subscriber@rig.test\n");
    ASSERT_GE(dest, 0) << raw.constData();
    EXPECT_LT(dest, raw.indexOf("\nFrom: ")) << raw.constData();
    const IncomingMessage mail(raw);
    EXPECT_EQ(mail.subject(), QStringLiteral("Welcome to the news"));
    EXPECT_EQ(mail.senderAddress(), QStringLiteral("responder@rig.test"));
    EXPECT_TRUE(PartText(mail, "text/html").contains(QStringLiteral("<p>Hello Ann from Mox Shop</p>")));
    EXPECT_TRUE(PartText(mail, "text/plain").contains(QString::fromUtf8("Hello Ann, greetings to Москва")));
    // The attachment's file name and its base64-encoded contents must both appear in the raw
    // message.
    EXPECT_TRUE(raw.contains("price list.txt")) << raw.constData();
    EXPECT_TRUE(raw.contains(QByteArray("tea 3.50\n").toBase64())) << raw.constData();
}

TEST_F(Subscription, RemovalRequestDeletesTheSubscriberAndTheRequest)
{
    createListTable(QStringLiteral("EMLNEWS"));
    ResponderSetup responder;
    responder.useRig();
    addResponder(responder);
    // Both subscribers are due in five days; only alice sends a request, so bob's row must
    // survive.
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("alice@rig.test"), 1, QDate::currentDate().addDays(5));
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("bob@rig.test"), 0, QDate::currentDate().addDays(5));
    // The subject contains "subscribe" inside "UNSUBSCRIBE", yet the log shows a removal, so the
    // removal rule wins here whatever the letter case.
    deliverRequest(QStringLiteral("Alice <alice@rig.test>"), QStringLiteral("Please UNSUBSCRIBE me"));

    const PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    EXPECT_TRUE(run.has(QStringLiteral("POP3: Processing Removal from list Message from alice@rig.test")));
    const QList<QVariantMap> left = listRows();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().value("EMAIL").toString(), QStringLiteral("bob@rig.test"));
    // The removal leaves exactly one row in TBLREMOVAL.
    EXPECT_EQ(rows(QStringLiteral("SELECT EMAIL FROM TBLREMOVAL")).size(), 1);
    EXPECT_TRUE(rig().messages(QStringLiteral("responder")).isEmpty());
}
