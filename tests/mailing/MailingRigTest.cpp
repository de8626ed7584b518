// A mailing to a list of five through the loopback mail rig: one bounced
// address skipped, one address of another domain refused by the server and
// recorded with its words, the others delivered with their merged texts; a
// restart that sends nothing more; an abort in the middle; the log file.
#include "MailRig.h"
#include "MailingTestSupport.h"

#include <QFile>

namespace mox::test {
namespace {

class RigMailing : public MailingFixture {
protected:
    void SetUp() override
    {
        MOX_REQUIRE_RIG();
        ResponderSetup setup;
        addNewsResponder(setup.useRig());
        SequenceMessage second;
        second.followUp = -2;
        second.title = QStringLiteral("Summer");
        second.subject = QStringLiteral("Summer news");
        second.plain = QStringLiteral("Hello [FIRSTNAME].");
        addMessage(2, second);
        addSubscriberNamed("alice@rig.test", "Alice");
        addSubscriberNamed("bob@rig.test", "Bob");
        addSubscriberNamed("gone@rig.test", "Gone");
        addBounced("gone@rig.test");
        addSubscriberNamed("someone@elsewhere.test", "Someone");
        addSubscriberNamed("subscriber@rig.test", "Sue");
        for (const char* user : {"alice", "bob", "subscriber"})
            MailRig::instance().clearMailbox(QLatin1String(user));
    }

    void TearDown() override
    {
        if (!MailRig::available())
            return;
        for (const char* user : {"alice", "bob", "subscriber"})
            MailRig::instance().clearMailbox(QLatin1String(user));
    }
};

TEST_F(RigMailing, DeliversSkipsAndRecordsEachSubscriberThenARestartSendsNothing)
{
    const MailRig& rig = MailRig::instance();
    const MailingRun run = runMailing(false, nullptr);

    EXPECT_TRUE(run.failures.isEmpty()) << run.failures.join("\n").toStdString();
    for (const char* address : {"alice@rig.test", "bob@rig.test", "subscriber@rig.test"})
        EXPECT_TRUE(run.lines.contains(QStringLiteral("SMTP: Email sent to %1").arg(QLatin1String(address)))) << address;
    EXPECT_TRUE(run.lines.contains("SMTP: Email previously bounced gone@rig.test email will not be sent"));
    QString refusal;
    for (const QString& line : run.lines)
        if (line.startsWith("SMTP: ERROR: "))
            refusal = line.mid(13);
    EXPECT_TRUE(refusal.contains("Relay access denied")) << run.lines.join("\n").toStdString();
    EXPECT_EQ(run.lines.first(), "SMTP: Setting SMTP connection details");
    EXPECT_EQ(run.lines.last(), "FINISH: Operation complete");
    // The client's own steps are lines too.
    EXPECT_GE(run.countStartingWith("SMTP: Sending message to 1 recipient(s)."), 4);

    using Row = std::pair<QString, QString>;
    const QList<Row> rows = history();
    ASSERT_EQ(rows.size(), 4) << "one row per attempt, none for the bounced address";
    EXPECT_TRUE(rows.contains(Row{"alice@rig.test", "OK"}));
    EXPECT_TRUE(rows.contains(Row{"bob@rig.test", "OK"}));
    EXPECT_TRUE(rows.contains(Row{"subscriber@rig.test", "OK"}));
    EXPECT_TRUE(rows.contains(Row{"someone@elsewhere.test", refusal.left(40).trimmed()}));

    ASSERT_TRUE(rig.waitForMessages("alice", 1));
    ASSERT_TRUE(rig.waitForMessages("bob", 1));
    ASSERT_TRUE(rig.waitForMessages("subscriber", 1));
    const QByteArray toAlice = rig.messages("alice").first();
    EXPECT_TRUE(toAlice.contains("mox_Dest_Email: alice@rig.test"));
    EXPECT_TRUE(toAlice.contains("Dear Alice, the sale starts on Monday."));
    EXPECT_TRUE(rig.messages("subscriber").first().contains("Dear Sue, the sale"));

    // The log file holds the lines.
    QFile log(run.result.logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << run.result.logFileError.toStdString();
    EXPECT_EQ(log.readAll(), (run.lines.join("\r\n") + "\r\n").toUtf8());

    const MailingRun restart = runMailing(true, nullptr);
    EXPECT_EQ(restart.result.sent, 0);
    EXPECT_EQ(restart.countStartingWith("SMTP: Email has already been sent to email address "), 4);
    EXPECT_EQ(restart.countStartingWith("SMTP: Email previously bounced "), 1);
    EXPECT_EQ(history().size(), 4);
    EXPECT_EQ(rig.messages("alice").size(), 1);
}

TEST_F(RigMailing, AbortInTheMiddleLeavesRowsOnlyForThoseAttempted)
{
    MailingRecorder recorder;
    int sending = 0;
    // Asked for while bob's message is on its way: bob is finished, no one
    // after him is started.
    recorder.onLine = [&](const QString& line) {
        if (line.startsWith("SMTP: Sending message to") && ++sending == 2)
            recorder.mailing->RequestAbort();
    };
    const MailingRun run = runMailing({2, -2, false}, nullptr, &recorder);

    using Row = std::pair<QString, QString>;
    EXPECT_EQ(history(-2), (QList<Row>{{"alice@rig.test", "OK"}, {"bob@rig.test", "OK"}}));
    EXPECT_TRUE(run.lines.contains("SMTP: Email sent to bob@rig.test"));
    EXPECT_FALSE(run.lines.join("\n").contains("subscriber@rig.test"));
    EXPECT_EQ(run.lines.last(), "FINISH: Operation complete");
    ASSERT_TRUE(MailRig::instance().waitForMessages("bob", 1));
    EXPECT_TRUE(MailRig::instance().messages("bob").first().contains("Hello Bob."));
}

} // namespace
} // namespace mox::test
