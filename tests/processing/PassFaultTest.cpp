// Faults during a pass end only the work they hit: a refused login or a
// broken connection ends that mailbox's work, a refused recipient that
// subscriber's send, and the pass goes on.
#include "FakeMailServer.h"
#include "MailRig.h"
#include "PassTestSupport.h"

#include <gtest/gtest.h>

using namespace mox;
using namespace mox::test;

namespace {

using Then = FakeStep::Then;

// Scripted POP3 opening: the greeting, then replies to CAPA, USER and PASS in that order. The CAPA
// reply offers USER, TOP and UIDL; tests append the steps from STAT onward.
QList<FakeStep> Pop3Greeting()
{
    return {Send("+OK fake POP3 ready\r\n"), On("CAPA", "+OK\r\nUSER\r\nTOP\r\nUIDL\r\n.\r\n"), On("USER", "+OK\r\n"),
            On("PASS", "+OK Logged in.\r\n")};
}

// SMTP opening up to a NOOP; SmtpUpToRecipient appends MAIL FROM after it, so the script expects
// the NOOP to come before the envelope.
QList<FakeStep> SmtpGreeting()
{
    return {Send("220 fake ESMTP\r\n"), On("EHLO", "250-fake\r\n250 8BITMIME\r\n"), On("NOOP", "250 2.0.0 Ok\r\n")};
}

// A plain SMTP session as far as the server's reply to RCPT.
QList<FakeStep> SmtpUpToRecipient(const QByteArray& recipientReply)
{
    // The RCPT reply is passed with its own CRLF, so a test can keep a refusal text without a line
    // end and add one only for the wire.
    return SmtpGreeting() + QList<FakeStep>{On("MAIL FROM", "250 2.1.0 Ok\r\n"), On("RCPT", recipientReply)};
}

class PassFaults : public PassFixture {
protected:
    // "News" with message one due today for ann@example.test.
    void addNewsWithMessageOneDueForAnn()
    {
        // responder() also creates the list table, EMLNEWS for this title.
        const ResponderSetup setup = responder(2, QStringLiteral("News"));
        addResponder(setup);
        SequenceMessage welcome;
        welcome.plain = QStringLiteral("Hello");
        addMessage(2, welcome);
        // Follow-up 0 with today's date makes message one due for this address in the next pass.
        addSubscriber(setup.table, QStringLiteral("ann@example.test"), 0, QDate::currentDate());
    }

    // Every auto-responder sends through this server.
    void sendThrough(const FakeMailServer& smtp)
    {
        // Updates existing rows only, so it must run after addResponder; the refusal test later
        // changes only SMTPPORTNO and keeps this address.
        db.exec(QStringLiteral("UPDATE TBLAUTORESPONSE SET SMTPSERVER = '127.0.0.1', SMTPPORTNO = %1").arg(smtp.port()));
    }

    // An auto-responder with a list table of its own.
    ResponderSetup responder(qint64 id, const QString& title)
    {
        ResponderSetup setup;
        setup.id = id;
        setup.title = title;
        // The table name is "EML" plus the title upper-cased: "Beta" gives EMLBETA, the table the
        // password test counts rows in.
        setup.table = QStringLiteral("EML") + title.toUpper();
        createListTable(setup.table);
        return setup;
    }
};

} // namespace

TEST_F(PassFaults, WrongPop3PasswordIsLoggedAndTheNextMailboxIsRead)
{
    MOX_REQUIRE_RIG();
    // Both rig tests work against the shared rig's mailboxes, so each clears the mailbox it checks
    // before and after.
    const MailRig& rig = MailRig::instance();
    rig.clearMailbox(QStringLiteral("responder"));
    ResponderSetup wrong = responder(2, QStringLiteral("Alpha"));
    wrong.useRig();
    // Alpha logs in with a wrong password; Beta keeps the rig's settings and reads the same
    // "responder" mailbox.
    wrong.pop3Password = QStringLiteral("not-the-password");
    addResponder(wrong);
    ResponderSetup right = responder(3, QStringLiteral("Beta"));
    right.useRig();
    addResponder(right);
    rig.deliver(QStringLiteral("responder"),
                PersonalMessage(QStringLiteral("alice@rig.test"), QStringLiteral("responder@rig.test"),
                                QStringLiteral("subscribe"), QString()));

    const PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    // Alpha's part of the log runs from its header to Beta's; within it there must be exactly one
    // ERR line, carrying the server's -ERR reply, and no "Messages on server" line, so Alpha
    // stopped at the login.
    const int alpha = run.indexOf(QStringLiteral("AR: Auto responder <b>Alpha</b>"));
    const int beta = run.indexOf(QStringLiteral("AR: Auto responder <b>Beta</b>"));
    ASSERT_TRUE(alpha >= 0 && beta > alpha);
    const QStringList alphaLines = run.lines.mid(alpha, beta - alpha);
    ASSERT_EQ(alphaLines.filter(QStringLiteral("ERR: ")).size(), 1);
    EXPECT_TRUE(alphaLines.filter(QStringLiteral("ERR: ")).first().contains(QStringLiteral("-ERR")));
    EXPECT_TRUE(alphaLines.filter(QStringLiteral("Messages on server")).isEmpty());
    EXPECT_TRUE(run.has(QStringLiteral("POP3: Processing Message from alice@rig.test")));
    // Beta picked up the request Alpha could not read and stored it in its own table.
    EXPECT_EQ(rows(QStringLiteral("SELECT EMAIL FROM EMLBETA")).size(), 1);
    EXPECT_TRUE(run.has(QStringLiteral("AR: Processing Follow-ups <b>Alpha</b>"))); // the pass went on
    rig.clearMailbox(QStringLiteral("responder"));
}

TEST_F(PassFaults, BlankPop3ServerIsSkippedAndItsFollowUpsAreStillSent)
{
    MOX_REQUIRE_RIG();
    const MailRig& rig = MailRig::instance();
    rig.clearMailbox(QStringLiteral("subscriber"));
    ResponderSetup setup = responder(2, QStringLiteral("News"));
    setup.useRig();
    // A server name of only spaces is treated as no POP3 settings: the skip line appears once and
    // no POP3 connection is made.
    setup.pop3Server = QStringLiteral("    ");
    addResponder(setup);
    SequenceMessage welcome;
    welcome.plain = QStringLiteral("Hello");
    addMessage(2, welcome);
    addSubscriber(setup.table, QStringLiteral("subscriber@rig.test"), 0, QDate::currentDate());

    const PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    EXPECT_EQ(run.countStartingWith(QStringLiteral("POP3: No POP3 settings for Auto-Responder - skiping")), 1);
    EXPECT_EQ(run.countStartingWith(QStringLiteral("POP3: Connect")), 0);
    // The follow-up still goes out through the rig's SMTP server; waiting for it in the subscriber
    // mailbox shows it arrived, which the log line alone would not.
    EXPECT_TRUE(run.has(QStringLiteral("SMTP: Email sent to subscriber@rig.test")));
    EXPECT_TRUE(rig.waitForMessages(QStringLiteral("subscriber"), 1));
    rig.clearMailbox(QStringLiteral("subscriber"));
}

TEST_F(PassFaults, RefusedRecipientIsRecordedAndRetriedOnTheNextPass)
{
    addNewsWithMessageOneDueForAnn();
    // The refusal is kept without a line end so it can be compared with the log and the history
    // row, and gets its CRLF when handed to the fake server.
    const QByteArray refusal = "550 5.1.1 <ann@example.test>: Recipient address rejected: User unknown in local recipient table";

    {
        // First pass: the server refuses RCPT, is then sent QUIT and closes.
        FakeMailServer refusing(SmtpUpToRecipient(refusal + "\r\n")
                                + QList<FakeStep>{On("QUIT", "221 Bye\r\n", Then::Close)});
        sendThrough(refusing);
        const PassRun run = runPass();
        SCOPED_TRACE(run.joined().toStdString());
        EXPECT_TRUE(run.has(QStringLiteral("SMTP: ERROR: ") + QString::fromLatin1(refusal)));
        EXPECT_EQ(run.countStartingWith(QStringLiteral("SMTP: Email sent to")), 0);
        // After the refusal the row is not moved on: follow-up stays 0 and the due date stays
        // today, so the second pass finds it due again.
        const QList<QVariantMap> row = rows(QStringLiteral("SELECT FOLLOWUP, FOLLOWUPDATE FROM EMLNEWS"));
        EXPECT_EQ(row.first().value("FOLLOWUP").toInt(), 0);
        EXPECT_EQ(row.first().value("FOLLOWUPDATE").toDate(), QDate::currentDate());
    }
    {
        FakeMailServer accepting(SmtpUpToRecipient("250 2.1.5 Ok\r\n")
                                 + QList<FakeStep>{OnData("250 2.0.0 Ok: queued\r\n"), On("QUIT", "221 Bye\r\n", Then::Close)});
        db.exec(QStringLiteral("UPDATE TBLAUTORESPONSE SET SMTPPORTNO = %1").arg(accepting.port()));
        const PassRun run = runPass();
        SCOPED_TRACE(run.joined().toStdString());
        EXPECT_TRUE(run.has(QStringLiteral("SMTP: Email sent to ann@example.test")));
        EXPECT_EQ(rows(QStringLiteral("SELECT FOLLOWUP FROM EMLNEWS")).first().value("FOLLOWUP").toInt(), 1);
        // The message as it went on the wire leads with the two tracking lines.
        ASSERT_TRUE(accepting.waitUntilDone(5000));
        ASSERT_EQ(accepting.messages().size(), 1);
        EXPECT_TRUE(accepting.messages().first().startsWith(
            "Return-Path: ann@example.test\r\nmox_Dest_Email: ann@example.test\r\n"))
            << accepting.messages().first().constData();
    }
    const QList<QVariantMap> history =
        rows(QStringLiteral("SELECT SENDRESULT, FOLLOWUP, EMAIL FROM TBLEMAILHISTORY ORDER BY DATESENT"));
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history.at(0).value("SENDRESULT").toString(), QString::fromLatin1(refusal.left(40)).trimmed());
    EXPECT_EQ(history.at(1).value("SENDRESULT").toString(), QStringLiteral("OK"));
    for (const QVariantMap& row : history) {
        // Both rows carry follow-up 1, the message attempted, although the list row was still at 0
        // when the first attempt failed.
        EXPECT_EQ(row.value("FOLLOWUP").toInt(), 1);
        EXPECT_EQ(row.value("EMAIL").toString(), QStringLiteral("ann@example.test"));
    }
}

TEST_F(PassFaults, ListWithoutAPrimaryKeyIsNotSentToSinceNoSendCouldBeRecorded)
{
    // The server is scripted only for the opening, and the test expects it never to be connected
    // to.
    FakeMailServer smtp(SmtpGreeting());
    // The table has the list's columns but no primary key constraint.
    db.exec(QStringLiteral("CREATE TABLE EMLLOOSE (ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, "
                           "FOLLOWUPDATE DATEVALUE, FOLLOWUP INTEGERVALUE)"));
    ResponderSetup setup;
    setup.table = QStringLiteral("EMLLOOSE");
    setup.useFakeSmtp(smtp.port());
    addResponder(setup);
    SequenceMessage welcome;
    welcome.plain = QStringLiteral("Hello");
    addMessage(2, welcome);
    addSubscriber(setup.table, QStringLiteral("ann@example.test"), 0, QDate::currentDate());

    const PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    // Exactly one ERR line, naming the table; no SMTP connection is made and the row's follow-up
    // stays 0.
    ASSERT_EQ(run.countStartingWith(QStringLiteral("ERR: ")), 1);
    EXPECT_TRUE(run.lines.filter(QStringLiteral("ERR: ")).first().contains(QStringLiteral("EMLLOOSE has no primary key")));
    EXPECT_EQ(smtp.connections(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT FOLLOWUP FROM EMLLOOSE")).first().value("FOLLOWUP").toInt(), 0);
}

TEST_F(PassFaults, BrokenConnectionEndsOnlyThatMailboxsWork)
{
    // The TOP reply: a From and a subscribe subject, closed by the dot line.
    const QByteArray header = "+OK\r\nFrom: alice@rig.test\r\nSubject: subscribe\r\n\r\n.\r\n";
    const FakeStep listed = On("LIST 1", "+OK 1 400\r\n");
    // Two ways the connection breaks during RETR: the server closes after part of the message, or
    // stops sending after part of it without closing.
    struct Case {
        const char* what;
        FakeStep retrieve;
    } const cases[] = {
        {"dropped in the middle of the message",
         On("RETR 1", "+OK 400 octets\r\nFrom: alice@rig.test\r\nSubject: subscribe\r\n\r\nhal", Then::Close)},
        {"stalled in the middle of the message",
         On("RETR 1", "+OK 400 octets\r\nFrom: alice@rig.test\r\n", Then::Stall)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The size is asked before the header and again before the message.
        FakeMailServer broken(Pop3Greeting()
                              + QList<FakeStep>{On("STAT", "+OK 1 400\r\n"), listed, On("TOP 1 0", header), listed,
                                                c.retrieve});
        // Beta's mailbox is empty and ends with QUIT, so its "Messages on server 0" line shows the
        // pass reached the next mailbox after Alpha's fault.
        FakeMailServer next(Pop3Greeting() + QList<FakeStep>{On("STAT", "+OK 0 0\r\n"), On("QUIT", "+OK\r\n", Then::Close)});
        // Each case starts without responders, so Alpha and Beta are the only ones and get this
        // case's server ports.
        db.exec(QStringLiteral("DELETE FROM TBLAUTORESPONSE"));
        addFakePop3Responder(2, QStringLiteral("Alpha"), broken.port(), QStringLiteral("EMLALPHA"));
        // Both responders use EMLALPHA, so the empty table at the end also shows that Beta stored
        // nothing.
        addFakePop3Responder(3, QStringLiteral("Beta"), next.port(), QStringLiteral("EMLALPHA"));
        // The table survives from the first case, so it is created only when the Firebird system
        // table RDB$RELATIONS does not list it.
        if (rows(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'EMLALPHA'")).isEmpty())
            createListTable(QStringLiteral("EMLALPHA"));

        const PassRun run = runPass();
        SCOPED_TRACE(run.joined().toStdString());
        const int alpha = run.indexOf(QStringLiteral("AR: Auto responder <b>Alpha</b>"));
        const int beta = run.indexOf(QStringLiteral("AR: Auto responder <b>Beta</b>"));
        ASSERT_TRUE(alpha >= 0 && beta > alpha);
        // Only Alpha's part of the log is searched; its one ERR line must name the broken server's
        // host and port.
        const QStringList errors = run.lines.mid(alpha, beta - alpha).filter(QStringLiteral("ERR: "));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(QStringLiteral("127.0.0.1:%1").arg(broken.port())))
            << errors.first().toStdString();
        EXPECT_TRUE(run.lines.mid(beta).contains(QStringLiteral("POP3: Messages on server 0")));
        // The subscription was only partly read, so nothing was stored.
        EXPECT_TRUE(rows(QStringLiteral("SELECT ID FROM EMLALPHA")).isEmpty());
        // Follow-ups run for both responders, so the fault ended only Alpha's mailbox work.
        EXPECT_EQ(run.countStartingWith(QStringLiteral("AR: Processing Follow-ups")), 2);
        // The broken session is left without QUIT, and the pass does not connect to that server a
        // second time.
        EXPECT_FALSE(broken.received().contains("QUIT"));
        EXPECT_EQ(broken.connections(), 1);
        // The fault came where the case puts it, not at a command the script
        // did not expect.
        EXPECT_TRUE(broken.mismatch().isEmpty()) << broken.mismatch().toStdString();
        // RETR 1 arrived, so the fault came during retrieval and not earlier in the script.
        EXPECT_TRUE(broken.received().contains("RETR 1"));
    }
}

// The server closes right after accepting the message: it was sent, and is
// recorded as sent so that it does not go out again.
TEST_F(PassFaults, ConnectionClosedRightAfterTheServerAcceptedCountsAsSent)
{
    addNewsWithMessageOneDueForAnn();
    // The server accepts the message data and closes at once, with no QUIT step.
    FakeMailServer closing(SmtpUpToRecipient("250 2.1.5 Ok\r\n")
                           + QList<FakeStep>{OnData("250 2.0.0 Ok: queued\r\n", Then::Close)});
    sendThrough(closing);

    const PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    EXPECT_TRUE(run.has(QStringLiteral("SMTP: Email sent to ann@example.test")));
    EXPECT_EQ(run.countStartingWith(QStringLiteral("SMTP: ERROR")), 0);
    // The row moves on and the history says OK, so the next pass does not send the message again.
    EXPECT_EQ(rows(QStringLiteral("SELECT FOLLOWUP FROM EMLNEWS")).first().value("FOLLOWUP").toInt(), 1);
    const QList<QVariantMap> history = rows(QStringLiteral("SELECT SENDRESULT FROM TBLEMAILHISTORY"));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().value("SENDRESULT").toString(), QStringLiteral("OK"));
    ASSERT_TRUE(closing.waitUntilDone(5000));
    ASSERT_EQ(closing.messages().size(), 1);
    // The message went out with a header starting "Message-I"; the prefix lets either
    // capitalization of Message-ID pass.
    EXPECT_TRUE(closing.messages().first().contains("\r\nMessage-I")) << closing.messages().first().constData();
}
