// The rig's own contract, checked by talking to it by hand: POP3 logins see
// the maildir, SMTP on the open port delivers to it, and an unknown user
// produces a real delivery status notification for the sender.
#include "LineSession.h"
#include "MailRig.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace mox::test {
namespace {

QByteArray uniqueToken()
{
    // A fresh token per run keeps subjects and Message-IDs unique, so a message left from an
    // earlier run cannot satisfy a check.
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

class RigConversationTest : public ::testing::Test {
protected:
    void SetUp() override { MOX_REQUIRE_RIG(); }

    const MailRig& rig = MailRig::instance();

    // Logs in over plain POP3 and returns the STAT answer.
    QByteArray pop3Stat(const RigUser& user)
    {
        LineSession pop3(rig.host(), rig.pop3Port());
        // The greeting is read first; otherwise the reply to USER would be the banner.
        EXPECT_TRUE(pop3.readLine().startsWith("+OK"));
        EXPECT_TRUE(pop3.command("USER " + user.login.toUtf8()).startsWith("+OK"));
        const QByteArray loggedIn = pop3.command("PASS " + user.password.toUtf8());
        EXPECT_TRUE(loggedIn.startsWith("+OK")) << loggedIn.constData();
        const QByteArray stat = pop3.command("STAT");
        // The reply to QUIT is read but not checked.
        pop3.command("QUIT");
        return stat;
    }

    // One SMTP transaction on the port that needs no login.
    void sendOverSmtp(const QByteArray& sender, const QByteArray& recipient, const QByteArray& message)
    {
        LineSession smtp(rig.host(), rig.smtpPort());
        // The SMTP greeting may span several lines, so the whole reply is consumed.
        ASSERT_TRUE(smtp.readSmtpReply().startsWith("220"));
        const QByteArray features = smtp.smtpCommand("EHLO client.rig.test");
        ASSERT_TRUE(features.startsWith("250")) << features.constData();
        // The open port must still advertise STARTTLS and AUTH; these are EXPECTs so the
        // transaction carries on if one is missing.
        EXPECT_TRUE(features.contains("STARTTLS")) << features.constData();
        EXPECT_TRUE(features.contains("AUTH")) << features.constData();
        ASSERT_TRUE(smtp.smtpCommand("MAIL FROM:<" + sender + ">").startsWith("250"));
        const QByteArray accepted = smtp.smtpCommand("RCPT TO:<" + recipient + ">");
        ASSERT_TRUE(accepted.startsWith("250")) << accepted.constData();
        ASSERT_TRUE(smtp.smtpCommand("DATA").startsWith("354"));
        // The message is expected to end in CRLF, so ".\r\n" forms the lone-dot terminator line;
        // the messages here have no line starting with a dot, and no dot-stuffing is done.
        smtp.send(message + ".\r\n");
        const QByteArray queued = smtp.readSmtpReply();
        ASSERT_TRUE(queued.startsWith("250")) << queued.constData();
        smtp.smtpCommand("QUIT");
    }
};

TEST_F(RigConversationTest, Pop3SeesWhatIsDroppedIntoTheMaildirAndRefusesAWrongPassword)
{
    const RigUser alice = rig.user("alice");
    rig.clearMailbox("alice");
    // "+OK 0 0" means zero messages of zero octets in total.
    EXPECT_EQ(pop3Stat(alice), "+OK 0 0");

    {
        LineSession pop3(rig.host(), rig.pop3Port());
        pop3.readLine();
        pop3.command("USER " + alice.login.toUtf8());
        // A password with a "wrong" prefix must be refused; the session closes at the end of the
        // block, before the next login.
        EXPECT_TRUE(pop3.command("PASS wrong" + alice.password.toUtf8()).startsWith("-ERR"));
    }

    const QByteArray first = "From: bob@rig.test\r\nSubject: first\r\n\r\nbody one\r\n";
    const QByteArray second = "From: bob@rig.test\r\nSubject: second\r\n\r\nbody two\r\n";
    rig.deliver("alice", first);
    rig.deliver("alice", second);
    // Straight after the drop and right after a failed login: no delay.
    EXPECT_TRUE(pop3Stat(alice).startsWith("+OK 2 "));
    // Both messages come back byte for byte and in delivery order.
    EXPECT_EQ(rig.messages("alice"), (QList<QByteArray>{first, second}));

    rig.clearMailbox("alice");
    EXPECT_TRUE(rig.messages("alice").isEmpty());
    EXPECT_EQ(pop3Stat(alice), "+OK 0 0");
}

TEST_F(RigConversationTest, SmtpDeliversToARigUsersMaildir)
{
    rig.clearMailbox("alice");
    const QByteArray subject = "Rig delivery " + uniqueToken();
    // An ASSERT inside sendOverSmtp only returns from the helper; ASSERT_NO_FATAL_FAILURE makes
    // such a failure stop the test here.
    ASSERT_NO_FATAL_FAILURE(sendOverSmtp("bob@rig.test", "alice@rig.test",
                                         "From: bob@rig.test\r\nTo: alice@rig.test\r\nSubject: " + subject
                                             + "\r\n\r\nHello Alice.\r\n"));

    // SMTP delivery completes after the transaction, so the mailbox is polled instead of read at
    // once.
    ASSERT_TRUE(rig.waitForMessages("alice", 1));
    const QList<QByteArray> received = rig.messages("alice");
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received.front().contains("Subject: " + subject));
    EXPECT_TRUE(received.front().contains("Hello Alice."));
}

TEST_F(RigConversationTest, UnknownRecipientBouncesToTheSenderWithADeliveryReport)
{
    rig.clearMailbox("bob");
    const QByteArray token = uniqueToken();
    const QByteArray subject = "Bounce me " + token;
    const QByteArray messageId = "<" + token + "@rig.test>";
    ASSERT_NO_FATAL_FAILURE(sendOverSmtp("bob@rig.test", "nobody@rig.test",
                                         "From: bob@rig.test\r\nTo: nobody@rig.test\r\nSubject: " + subject
                                             + "\r\nMessage-ID: " + messageId + "\r\n\r\nAnyone there?\r\n"));

    // The bounce goes to bob because bob was the envelope sender.
    ASSERT_TRUE(rig.waitForMessages("bob", 1));
    const QByteArray report = rig.messages("bob").front();
    EXPECT_TRUE(report.contains("multipart/report")) << report.constData();
    EXPECT_TRUE(report.contains("message/delivery-status"));
    // The report must name the refused address and carry the original message, identified by its
    // unique subject and Message-ID.
    EXPECT_TRUE(report.contains("Final-Recipient: rfc822; nobody@rig.test"));
    EXPECT_TRUE(report.contains("message/rfc822"));
    EXPECT_TRUE(report.contains("Subject: " + subject));
    EXPECT_TRUE(report.contains("Message-ID: " + messageId));
}

} // namespace
} // namespace mox::test
