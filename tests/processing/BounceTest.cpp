// A real bounce: a follow-up to an address the rig does not know comes back
// from Postfix as a delivery status notification, whose quoted header block
// (inside a part) names the address; the next pass registers it and the
// next follow-up to it is skipped.
#include "MailRig.h"
#include "PassTestSupport.h"

#include <gtest/gtest.h>

using namespace mox;
using namespace mox::test;

class RealBounce : public PassFixture {};

TEST_F(RealBounce, ReportIsRegisteredAndTheAddressGetsNothingMore)
{
    MOX_REQUIRE_RIG();
    const MailRig& rig = MailRig::instance();
    rig.clearMailbox(QStringLiteral("responder"));

    createListTable(QStringLiteral("EMLNEWS"));
    ResponderSetup responder;
    responder.useRig();
    addResponder(responder);
    SequenceMessage welcome;
    welcome.plain = QStringLiteral("Hello");
    addMessage(2, welcome);
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("nobody@rig.test"), 0, QDate::currentDate());
    db.exec(QStringLiteral("INSERT INTO TBLBOUNCEMSG (ID, BOUNCEMSG) VALUES ('PHRASE-1', 'undelivered mail')"));

    PassRun run = runPass();
    ASSERT_TRUE(run.has(QStringLiteral("SMTP: Email sent to nobody@rig.test"))) << run.joined().toStdString();
    ASSERT_TRUE(rig.waitForMessages(QStringLiteral("responder"), 1, 30000)) << "no bounce report arrived";
    const QByteArray report = rig.messages(QStringLiteral("responder")).first();
    ASSERT_TRUE(report.contains("Subject: Undelivered Mail Returned to Sender")) << report.constData();
    // The same report once more: its address is then registered already.
    rig.deliver(QStringLiteral("responder"), report);

    // Message 2 is due at once for the subscriber who has had message 1.
    SequenceMessage next;
    next.followUp = 2;
    next.title = QStringLiteral("Next");
    next.plain = QStringLiteral("More");
    addMessage(2, next);

    run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    EXPECT_EQ(run.countStartingWith(QStringLiteral("POP3: Processing Bounce Message from MAILER-DAEMON@")), 2);
    EXPECT_EQ(run.countStartingWith(QStringLiteral("POP3: Adding Bounced Email nobody@rig.test")), 2);
    const int added = run.indexOf(QStringLiteral("POP3: Email added"));
    ASSERT_GE(added, 0);
    const int second = run.lines.lastIndexOf(QStringLiteral("POP3: Adding Bounced Email nobody@rig.test"));
    ASSERT_GT(second, added);
    EXPECT_TRUE(run.lines.value(second + 1).contains(QStringLiteral("PRIMARY or UNIQUE KEY")));

    const QList<QVariantMap> bounced = rows(QStringLiteral("SELECT EMAIL, BOUNCEID, BOUNCERESULT FROM TBLBOUNCEEMAIL"));
    ASSERT_EQ(bounced.size(), 1);
    EXPECT_EQ(bounced.first().value("EMAIL").toString(), QStringLiteral("nobody@rig.test"));
    EXPECT_EQ(bounced.first().value("BOUNCEID").toString(), QStringLiteral("PHRASE-1"));
    EXPECT_EQ(bounced.first().value("BOUNCERESULT").toString().trimmed(), QStringLiteral("mox_Dest_Email: nobody@rig.test"));

    EXPECT_TRUE(run.has(QStringLiteral("SMTP: Email previously bounced nobody@rig.test email will not be sent")));
    EXPECT_EQ(run.countStartingWith(QStringLiteral("SMTP: Email sent to")), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT FOLLOWUP FROM EMLNEWS")).first().value("FOLLOWUP").toInt(), 1);
    EXPECT_TRUE(rig.messages(QStringLiteral("responder")).isEmpty());
    rig.clearMailbox(QStringLiteral("responder"));
}
