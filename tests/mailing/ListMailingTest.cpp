// A mailing to a whole list over the in-process sender: the lines it
// writes, who is sent what, who is skipped and why, the history row of every
// attempt, the failures that end a run, an abort, and the log file.
#include "BounceRegister.h"
#include "MailingTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace mox::test {
namespace {

// The news responder sends through a fake SMTP on port 2525; db and clients come from
// MailingFixture, and runMailing(false, ...) is a first run while true is a restart.
class ListMailingRun : public MailingFixture {
protected:
    ListMailingRun()
    {
        ResponderSetup setup;
        addNewsResponder(setup.useFakeSmtp(2525));
    }

    // The sends and lines below follow the addresses in sorted order, which these names already
    // have.
    void addThree()
    {
        addSubscriberNamed("ann@example.com", "Ann");
        addSubscriberNamed("bob@example.com", "Bob");
        addSubscriberNamed("zoe@example.com", "Zoe");
    }

    // Only files in the Logs folder under the program folder count.
    QStringList logFiles()
    {
        return QDir(db.programFolder() + "Logs").entryList(QDir::Files);
    }
};

TEST_F(ListMailingRun, SendsTheMergedMessageToEverySubscriberButTheBounced)
{
    addThree();
    addSubscriberNamed("gone@example.com", "Gone");
    addBounced("gone@example.com");

    const MailingRun run = runMailing(false, &clients);

    // The bounced address gets its own line where it sorts in the list, between bob and zoe, and
    // nothing is sent to it.
    EXPECT_EQ(run.lines, (QStringList{"SMTP: Setting SMTP connection details",
                                      "SMTP: Email sent to ann@example.com",
                                      "SMTP: Email sent to bob@example.com",
                                      "SMTP: Email previously bounced gone@example.com email will not be sent",
                                      "SMTP: Email sent to zoe@example.com",
                                      "FINISH: Operation complete"}));
    EXPECT_TRUE(run.failures.isEmpty());
    ASSERT_EQ(recipients(clients.outbox()), (QStringList{"ann@example.com", "bob@example.com", "zoe@example.com"}));
    const QByteArray& toAnn = clients.outbox().sent.at(0).raw;
    EXPECT_TRUE(toAnn.startsWith("Return-Path: ann@example.com\r\nmox_Dest_Email: ann@example.com\r\n"));
    EXPECT_TRUE(toAnn.contains("Subject: Our spring sale\r\n"));
    EXPECT_TRUE(toAnn.contains("<p>Dear Ann, the sale starts on Monday.</p>"));
    EXPECT_TRUE(toAnn.contains("text/plain"));
    EXPECT_TRUE(clients.outbox().sent.at(2).raw.contains("Dear Zoe, the sale"));
    EXPECT_EQ(clients.outbox().sent.at(0).envelopeFrom, "responder@rig.test");
    // Three sessions for three recipients; the bounced address opens none.
    EXPECT_EQ(clients.outbox().sessions, 3) << "one connection per recipient";

    using Row = std::pair<QString, QString>;
    // Only attempts get a history row, so the skipped bounced address has none.
    EXPECT_EQ(history(), (QList<Row>{{"ann@example.com", "OK"}, {"bob@example.com", "OK"}, {"zoe@example.com", "OK"}}));
    // The list itself is only read.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMLNEWS WHERE FOLLOWUP = 0").toInt(), 4);
    EXPECT_EQ(run.result.sent, 3);
}

// Taking an address out of the bounced register through the register's own
// window engine is what lets a mailing reach it again: a restart then sends
// to it and to nobody already sent to.
TEST_F(ListMailingRun, AnAddressTakenOutOfTheBouncedRegisterIsReachedByTheNextMailing)
{
    addThree();
    addSubscriberNamed("gone@example.com", "Gone");
    addBounced("gone@example.com");
    runMailing(false, &clients);
    ASSERT_EQ(clients.outbox().sent.size(), 3);

    {
        // The register lives in its own block, so it is gone before the restart runs.
        BounceRegister bounces{db.dm()};
        bounces.open();
        ASSERT_EQ(bounces.rowCount(), 1);
        ASSERT_EQ(bounces.email(0), "gone@example.com");
        ASSERT_TRUE(bounces.remove(0));
    }

    // Cleared so that only the restart's sends are counted.
    clients.outbox().sent.clear();
    // The restart skips ann, bob and zoe, which have rows already, and reaches gone now that it is
    // out of the register.
    const MailingRun restart = runMailing(true, &clients);
    EXPECT_EQ(recipients(clients.outbox()), QStringList{"gone@example.com"});
    EXPECT_TRUE(restart.lines.contains("SMTP: Email sent to gone@example.com"));
    EXPECT_EQ(restart.countStartingWith("SMTP: Email previously bounced"), 0);
}

TEST_F(ListMailingRun, LogFileHoldsTheLinesUnderTheSendlogName)
{
    addThree();
    const MailingRun run = runMailing(false, &clients);

    // If no log was written, the reason is printed.
    ASSERT_FALSE(run.result.logFile.isEmpty()) << run.result.logFileError.toStdString();
    const QFileInfo file(run.result.logFile);
    EXPECT_EQ(file.absolutePath(), QFileInfo(db.programFolder() + "Logs").absoluteFilePath());
    // The name is Sendlog_ followed by 14 digits.
    EXPECT_TRUE(QRegularExpression("^Sendlog_\\d{14}\\.txt$").match(file.fileName()).hasMatch()) << file.fileName().toStdString();
    QFile f(run.result.logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds the run's lines in UTF-8, each ended by CRLF, the last included.
    EXPECT_EQ(f.readAll(), (run.lines.join("\r\n") + "\r\n").toUtf8());
}

TEST_F(ListMailingRun, RefusedAndInvalidAddressesAreRecordedWithTheirErrorAndTheRunGoesOn)
{
    addThree();
    // Blank, and a text no server could take as one address.
    addSubscriberNamed("", "Nobody");
    addSubscriberNamed("ann@example.com, eve@evil.test", "Eve");
    // The fake server refuses bob at RCPT with a 550.
    clients.outbox().refusedRecipients = {"bob@example.com"};

    const MailingRun run = runMailing(false, &clients);

    const QString refused = "550 5.1.1 <bob@example.com>: Recipient address rejected";
    const QString blank = "The recipient address \"\" is not exactly one valid e-mail address";
    const QString two = "The recipient address \"ann@example.com, eve@evil.test\" is not exactly one valid e-mail address";
    EXPECT_EQ(run.lines, (QStringList{"SMTP: Setting SMTP connection details", "SMTP: ERROR: " + blank,
                                      "SMTP: Email sent to ann@example.com", "SMTP: ERROR: " + two,
                                      "SMTP: ERROR: " + refused, "SMTP: Email sent to zoe@example.com",
                                      "FINISH: Operation complete"}));
    EXPECT_EQ(recipients(clients.outbox()), (QStringList{"ann@example.com", "zoe@example.com"}));
    using Row = std::pair<QString, QString>;
    const QList<Row> rows = history();
    ASSERT_EQ(rows.size(), 5) << "every attempt has its row";
    // Each row's result is the error cut to 40 characters and trimmed, as the result column holds.
    EXPECT_TRUE(rows.contains(Row{"", blank.left(40).trimmed()}));
    EXPECT_TRUE(rows.contains(Row{"ann@example.com, eve@evil.test", two.left(40).trimmed()}));
    EXPECT_TRUE(rows.contains(Row{"bob@example.com", refused.left(40).trimmed()}));
    // All three failures are counted, yet none ends the run.
    EXPECT_EQ(run.result.failed, 3);
    EXPECT_TRUE(run.failures.isEmpty()) << "a refused or invalid address does not end the run";
}

TEST_F(ListMailingRun, RestartSkipsEveryAddressTriedBeforeWhileAFirstRunSendsToAll)
{
    addThree();
    clients.outbox().refusedRecipients = {"bob@example.com"};
    // First run: ann and zoe sent, bob refused; all three get a row.
    runMailing(false, &clients);
    clients.outbox().refusedRecipients.clear();
    addSubscriberNamed("dan@example.com", "Dan");

    clients.outbox().sent.clear();
    // The restart skips every address with a row, the refused bob included, and sends only to dan.
    const MailingRun restart = runMailing(true, &clients);
    EXPECT_EQ(recipients(clients.outbox()), QStringList{"dan@example.com"});
    for (const char* address : {"ann@example.com", "bob@example.com", "zoe@example.com"})
        EXPECT_TRUE(restart.lines.contains(QStringLiteral("SMTP: Email has already been sent to email address %1 Skipping")
                                               .arg(QLatin1String(address))))
            << address;

    // Once every address has a row, a restart sends nothing.
    clients.outbox().sent.clear();
    const MailingRun again = runMailing(true, &clients);
    EXPECT_TRUE(clients.outbox().sent.isEmpty());
    // All four addresses, dan included, now have rows and are skipped.
    EXPECT_EQ(again.countStartingWith("SMTP: Email has already been sent to email address "), 4);

    // A first run, or pressing Start again, sends to everyone again.
    clients.outbox().sent.clear();
    // A first run ignores earlier rows: all four are sent again, and history holds 3 rows from the
    // first run, 1 from the restart and 4 from this run.
    runMailing(false, &clients);
    EXPECT_EQ(clients.outbox().sent.size(), 4);
    EXPECT_EQ(history().size(), 3 + 1 + 4);
    // Another mailing's history does not count.
    EXPECT_TRUE(history(-2).isEmpty());
}

TEST_F(ListMailingRun, AbortFinishesTheSubscriberInHandAndStartsNoOther)
{
    addThree();
    addSubscriberNamed("vic@example.com", "Vic");
    MailingRecorder recorder;
    // The hook runs inside a send; once one message is recorded it asks for an abort, and the
    // expected outcome is that bob, the subscriber in hand, still goes out while vic and zoe never
    // start.
    clients.duringSend = [&] {
        if (clients.outbox().sent.size() == 1)
            recorder.mailing->RequestAbort();
    };

    const MailingRun run = runMailing(false, &clients, &recorder);

    EXPECT_EQ(recipients(clients.outbox()), (QStringList{"ann@example.com", "bob@example.com"}));
    using Row = std::pair<QString, QString>;
    EXPECT_EQ(history(), (QList<Row>{{"ann@example.com", "OK"}, {"bob@example.com", "OK"}}));
    ASSERT_GE(run.lines.size(), 2);
    EXPECT_EQ(run.lines.at(run.lines.size() - 2), "SMTP: Email sent to bob@example.com");
    EXPECT_EQ(run.lines.last(), "FINISH: Operation complete");
    EXPECT_FALSE(run.result.logFile.isEmpty());
}

TEST_F(ListMailingRun, ConnectionFailureEndsTheRunWithoutARowForThatSubscriber)
{
    addThree();
    // The second connection is refused, so bob's send fails to connect.
    clients.refuseConnection = 2;

    const MailingRun run = runMailing(false, &clients);

    // The connection failure is reported as the run's failure, names host and port, and leaves bob
    // without a row; the finish line and the log still follow.
    EXPECT_EQ(run.failures, QStringList{"Could not connect to 127.0.0.1:2525."});
    EXPECT_EQ(recipients(clients.outbox()), QStringList{"ann@example.com"});
    using Row = std::pair<QString, QString>;
    EXPECT_EQ(history(), (QList<Row>{{"ann@example.com", "OK"}}));
    EXPECT_EQ(run.lines.last(), "FINISH: Operation complete");
    EXPECT_FALSE(run.result.logFile.isEmpty());

    // The restart carries on where it stopped.
    clients.outbox().sent.clear();
    runMailing(true, &clients);
    // The restart skips ann by her row and sends to the two left.
    EXPECT_EQ(recipients(clients.outbox()), (QStringList{"bob@example.com", "zoe@example.com"}));
}

// Follow-up -1's subject gains an LF and a Bcc line, so building the message fails before any
// connection is made and no row is written.
TEST_F(ListMailingRun, MessageThatCannotBeBuiltEndsTheRunBeforeAnySend)
{
    addThree();
    // A subject that would add a header line of its own.
    db.exec("UPDATE TBLRESPONDER SET SUBJECT = 'Sale' || ASCII_CHAR(10) || 'Bcc: all@evil.test' WHERE FOLLOWUP = -1");

    const MailingRun run = runMailing(false, &clients);

    ASSERT_EQ(run.failures.size(), 1);
    EXPECT_TRUE(run.failures.first().contains("line break")) << run.failures.first().toStdString();
    EXPECT_TRUE(clients.outbox().sent.isEmpty());
    EXPECT_EQ(clients.outbox().sessions, 0);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_EQ(run.lines, (QStringList{"SMTP: Setting SMTP connection details", "FINISH: Operation complete"}));
}

// An empty list still counts as finished and writes one log file.
TEST_F(ListMailingRun, EmptyListWritesTheOpeningAndFinishLinesAndItsLog)
{
    const MailingRun run = runMailing(false, &clients);
    EXPECT_EQ(run.lines, (QStringList{"SMTP: Setting SMTP connection details", "FINISH: Operation complete"}));
    EXPECT_TRUE(run.result.finished);
    EXPECT_EQ(logFiles().size(), 1);
}

// An SMTP server of blanks only counts as missing: the run stops after the second line, is not
// finished, and writes no log.
TEST_F(ListMailingRun, WithoutAnSmtpServerNothingIsTriedAndNoLogIsWritten)
{
    addThree();
    db.exec("UPDATE TBLAUTORESPONSE SET SMTPSERVER = '  ' WHERE ID = 2");

    const MailingRun run = runMailing(false, &clients);

    EXPECT_EQ(run.lines, (QStringList{"SMTP: Setting SMTP connection details",
                                      "SMTP: No SMTP settings for Auto-Responder - skiping"}));
    EXPECT_FALSE(run.result.finished);
    EXPECT_TRUE(clients.outbox().sent.isEmpty());
    EXPECT_TRUE(logFiles().isEmpty());
}

TEST_F(ListMailingRun, OpeningNamesWhatIsMissing)
{
    MailingRecorder observer;
    ListMailing mailing(db.dm(), observer);
    try {
        // No message -7 exists for responder 2; the error names the message number and the
        // responder.
        mailing.Open({2, -7, false});
        FAIL() << "a message that does not exist was opened";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Message -7 of the auto-responder News does not exist, so there is nothing to send.");
    }
    // A responder that does not exist also fails to open.
    EXPECT_THROW(mailing.Open({99, -1, false}), std::runtime_error);

    // Open() still succeeds with a missing list table; only OpenList() reports it, naming the
    // table.
    db.exec("UPDATE TBLAUTORESPONSE SET TBLNAME = 'EMLGONE' WHERE ID = 2");
    mailing.Open({2, -1, false});
    try {
        mailing.OpenList();
        FAIL() << "a list table that does not exist was opened";
    } catch (const ListTableError& e) {
        EXPECT_EQ(e.message(), "The list table EMLGONE does not exist.");
    }
}

TEST_F(ListMailingRun, CountIncludesBouncedAndAlreadySentAddresses)
{
    addThree();
    addBounced("bob@example.com");
    runMailing(false, &clients);
    MailingRecorder observer;
    ListMailing mailing(db.dm(), observer);
    mailing.Open({2, -1, true});
    // The count still includes bob, who is bounced, and the addresses that already have history
    // rows.
    EXPECT_EQ(mailing.OpenList(), 3);
}

} // namespace
} // namespace mox::test
