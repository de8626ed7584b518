// Which list rows the follow-up phase selects: the follow-up number one below
// the message's, a due date that has come, in address order.
#include "FollowUpSending.h"
#include "MailRig.h"
#include "PassTestSupport.h"

#include <gtest/gtest.h>

using namespace mox;
using namespace mox::test;

namespace {

class DueSelection : public PassFixture {
protected:
    void SetUp() override
    {
        MOX_REQUIRE_RIG();
        for (const char* name : Mailboxes)
            rig().clearMailbox(QString::fromLatin1(name));
        createListTable(QStringLiteral("EMLNEWS"));
        ResponderSetup setup;
        setup.useRig();
        addResponder(setup);
    }
    void TearDown() override
    {
        if (MailRig::available())
            for (const char* name : Mailboxes)
                rig().clearMailbox(QString::fromLatin1(name));
    }
    static const MailRig& rig() { return MailRig::instance(); }
    // Only mailboxes that no other test counts over POP3 receive mail here: a
    // maildir emptied right after a delivery can leave the POP3 server's index
    // behind for a moment.
    static constexpr const char* Mailboxes[] = {"responder", "bob", "subscriber"};

    int followUpOf(const QString& email)
    {
        return rows(QStringLiteral("SELECT FOLLOWUP FROM EMLNEWS WHERE EMAIL = %1").arg(Sql(email)))
            .first()
            .value("FOLLOWUP")
            .toInt();
    }
};

} // namespace

TEST(DueRowsSql, NamesTheParametersAfterTheirColumns)
{
    EXPECT_EQ(DueRowsSql("EMLNEWS", "FOLLOWUP", "FOLLOWUPDATE", "EMAIL"),
              "SELECT * FROM EMLNEWS WHERE FOLLOWUP = :FOLLOWUP and FOLLOWUPDATE <= :FOLLOWUPDATE ORDER BY EMAIL");
}

TEST_F(DueSelection, DueRowsGoInAddressOrderAndAnEmptyDueDateIsNeverDue)
{
    SequenceMessage welcome;
    welcome.plain = QStringLiteral("Hello");
    welcome.followWhen = 7; // the next due date is a week away
    addMessage(2, welcome);
    const QDate today = QDate::currentDate();
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("subscriber@rig.test"), 0, today);
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("bob@rig.test"), 0, today.addDays(-3));
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("alice@rig.test"), 0, std::nullopt);
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("later@rig.test"), 0, today.addDays(1));
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("ahead@rig.test"), 1, today.addDays(-1));

    const PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    EXPECT_TRUE(run.has(QStringLiteral("SMTP: Emails to process: 2 on Welcome")));
    const int bob = run.indexOf(QStringLiteral("SMTP: Email sent to bob@rig.test"));
    const int subscriber = run.indexOf(QStringLiteral("SMTP: Email sent to subscriber@rig.test"));
    EXPECT_TRUE(bob >= 0 && subscriber > bob);
    EXPECT_EQ(run.countStartingWith(QStringLiteral("SMTP: Email sent to")), 2);
    EXPECT_EQ(followUpOf(QStringLiteral("bob@rig.test")), 1);
    EXPECT_EQ(followUpOf(QStringLiteral("alice@rig.test")), 0);
    EXPECT_TRUE(rows(QStringLiteral("SELECT FOLLOWUPDATE FROM EMLNEWS WHERE EMAIL = 'alice@rig.test'"))
                    .first()
                    .value("FOLLOWUPDATE")
                    .isNull());
    EXPECT_TRUE(rig().waitForMessages(QStringLiteral("bob"), 1));
    EXPECT_TRUE(rig().waitForMessages(QStringLiteral("subscriber"), 1));
}

TEST_F(DueSelection, MessageAddedToAFinishedSequenceIsDueForEveryoneWhoFinishedIt)
{
    for (int n = 1; n <= 3; ++n) {
        SequenceMessage message;
        message.followUp = n;
        message.title = QStringLiteral("Part %1").arg(n);
        message.plain = QStringLiteral("Text %1").arg(n);
        addMessage(2, message);
    }
    // Finished some time ago: the due date is the day of the last send.
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("subscriber@rig.test"), 3, QDate::currentDate().addDays(-40));
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("bob@rig.test"), 3, QDate::currentDate().addDays(-2));

    PassRun run = runPass();
    EXPECT_EQ(run.countStartingWith(QStringLiteral("SMTP: Emails to process: 0 on Part")), 3) << run.joined().toStdString();
    EXPECT_EQ(run.countStartingWith(QStringLiteral("SMTP: Email sent to")), 0);

    SequenceMessage fourth;
    fourth.followUp = 4;
    fourth.title = QStringLiteral("Part 4");
    fourth.subject = QStringLiteral("Part 4 is out");
    fourth.plain = QStringLiteral("Text 4");
    fourth.followWhen = 30;
    addMessage(2, fourth);
    run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    EXPECT_TRUE(run.has(QStringLiteral("SMTP: Emails to process: 2 on Part 4")));
    EXPECT_EQ(followUpOf(QStringLiteral("subscriber@rig.test")), 4);
    EXPECT_EQ(followUpOf(QStringLiteral("bob@rig.test")), 4);
    EXPECT_TRUE(rig().waitForMessages(QStringLiteral("subscriber"), 1));
    EXPECT_TRUE(rig().waitForMessages(QStringLiteral("bob"), 1));
}
