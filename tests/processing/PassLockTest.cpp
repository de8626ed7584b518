// One pass at a time per database: the lock row, and a pass that finds
// another one running.
#include "PassLock.h"
#include "PassTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace mox;
using namespace mox::test;

namespace {

// The key of the fake mailbox in FakeMailClients, and the port the responder is set up with.
constexpr int MailboxPort = 1110;

class PassLockTest : public PassFixture {
protected:
    void SetUp() override
    {
        mailClients = &fakes;
        createListTable(QStringLiteral("EMLNEWS"));
        // A second connection to the same database file, so a lock taken on one connection can be
        // tried from the other.
        other.open(db.dm().DatabasePath());
    }
    // Closed here so the second connection ends with each test.
    void TearDown() override { other.close(); }

    // An auto-responder with one subscription request waiting and one
    // subscriber whose welcome is due.
    void addBusyResponder()
    {
        ResponderSetup setup;
        setup.useFakeClients(MailboxPort);
        addResponder(setup);
        SequenceMessage welcome;
        welcome.plain = QStringLiteral("Hello");
        addMessage(2, welcome);
        // One due subscriber and one subscription request: a full pass sends two messages, the due
        // one and the new subscriber's welcome, which the last test counts.
        addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("due@example.test"), 0, QDate::currentDate());
        fakes.mailbox(MailboxPort).messages.append(PersonalMessage(
            QStringLiteral("new@example.test"), QStringLiteral("responder@rig.test"), QStringLiteral("subscribe"),
            QStringLiteral("Hi")));
    }

    FakeMailClients fakes;
    // A second connection, as another process of the program has it.
    Database other;
};

TEST_F(PassLockTest, OneHolderAtATimeAndReleasedWithItsPass)
{
    {
        // Taken on the fixture's own connection; the other connection cannot take it while first
        // lives, and calling tryAcquire again on the holder still succeeds.
        PassLock first(db.dm().dbFBAuto);
        ASSERT_TRUE(first.tryAcquire());
        PassLock second(other);
        EXPECT_FALSE(second.tryAcquire());
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(first.tryAcquire()); // already held: no conflict with itself
    }
    // first has gone out of scope, so its lock is released and the other connection can take it.
    PassLock later(other);
    EXPECT_TRUE(later.tryAcquire());
}

TEST_F(PassLockTest, MissingRowIsPutBack)
{
    // With its row deleted the lock table is empty; tryAcquire puts one row back, and the lock
    // still keeps the other connection out.
    db.exec(QStringLiteral("DELETE FROM TBLPASSLOCK"));
    PassLock lock(db.dm().dbFBAuto);
    EXPECT_TRUE(lock.tryAcquire());
    PassLock second(other);
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TBLPASSLOCK")).toInt(), 1);
}

TEST_F(PassLockTest, MissingTableIsAnErrorAndNothingIsTouched)
{
    addBusyResponder();
    // With the lock table dropped the pass logs three lines, the first an ERR saying no mailbox is
    // read and nothing is sent. This counts as an error, not as a busy lock: alreadyRunning is
    // false and neither mailbox nor outbox gets a session.
    db.exec(QStringLiteral("DROP TABLE TBLPASSLOCK"));
    const PassRun run = runPass();
    ASSERT_EQ(run.lines.size(), 3) << run.joined().toStdString();
    EXPECT_TRUE(run.lines.at(0).startsWith(QStringLiteral("ERR: ")));
    EXPECT_TRUE(run.lines.at(0).endsWith(QStringLiteral(" No mailbox is read and nothing is sent.")));
    EXPECT_TRUE(HasErrorLines(run.result.lines));
    EXPECT_FALSE(run.result.alreadyRunning);
    EXPECT_EQ(fakes.mailbox(MailboxPort).sessions, 0);
    EXPECT_EQ(fakes.outbox.sessions, 0);
}

TEST_F(PassLockTest, PassWhileAnotherRunsSaysSoAndTouchesNoMailbox)
{
    addBusyResponder();
    {
        // Held on the other connection, as by a pass in another process.
        PassLock running(other);
        ASSERT_TRUE(running.tryAcquire());
        const PassRun run = runPass();
        // A busy database ends the pass at once with these three lines; none of them is an error
        // line and no mail session is opened.
        EXPECT_EQ(run.lines, (QStringList{QStringLiteral("PASS: A processing pass is already running on this database."),
                                          QStringLiteral(" "), QStringLiteral("FINISH: Operation Completed")}));
        EXPECT_TRUE(run.result.alreadyRunning);
        EXPECT_FALSE(HasErrorLines(run.result.lines));
        EXPECT_EQ(fakes.mailbox(MailboxPort).sessions, 0);
        EXPECT_EQ(fakes.outbox.sessions, 0);
        // The log file is still written.
        ASSERT_FALSE(run.result.logFile.isEmpty()) << run.result.logFileError.toStdString();
        QFile file(run.result.logFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file holds the same first line, ended with CRLF.
        EXPECT_TRUE(file.readAll().startsWith("PASS: A processing pass is already running on this database.\r\n"));
    }
    // Once the other pass has ended, the next one runs.
    const PassRun run = runPass();
    EXPECT_FALSE(run.result.alreadyRunning);
    // Now the pass reads the mailbox once and sends both messages.
    EXPECT_EQ(fakes.mailbox(MailboxPort).sessions, 1);
    EXPECT_EQ(fakes.outbox.sent.size(), 2) << run.joined().toStdString();
    // And the lock ended with it.
    PassLock after(other);
    // The finished pass released the lock, so the other connection can take it.
    EXPECT_TRUE(after.tryAcquire());
}

} // namespace
