// A mailing that stops between two sends (the program ends right after the
// server accepted a message) and is restarted, once or several times: every
// subscriber ends up with exactly one copy. Only what was committed before
// the stop remains, as after a real end of the program.
#include "MailingHistory.h"
#include "MailingTestSupport.h"

#include <algorithm>

namespace mox::test {
namespace {

class StoppedMailing : public MailingFixture {
protected:
    StoppedMailing()
    {
        ResponderSetup setup;
        addNewsResponder(setup.useFakeSmtp(2525));
        for (const char* name : {"ann", "bob", "cal", "dee", "eve"})
            addSubscriberNamed(QStringLiteral("%1@example.com").arg(QLatin1String(name)), QLatin1String(name));
    }

    void expectOneCopyEach()
    {
        QStringList to = recipients(clients.outbox());
        to.sort();
        EXPECT_EQ(to, (QStringList{"ann@example.com", "bob@example.com", "cal@example.com", "dee@example.com",
                                   "eve@example.com"}));
    }
};

TEST_F(StoppedMailing, EndAfterAnAcceptThenRestartGivesEveryoneOneCopy)
{
    for (int stopAfter : {1, 3, 5}) {
        SCOPED_TRACE(stopAfter);
        db.exec("DELETE FROM TBLEMAILHISTORY");
        clients.outbox().sent.clear();
        clients.endAfterAccepting = stopAfter;
        EXPECT_THROW(runMailing(false, &clients), ProgramEnded);

        runMailing(true, &clients);
        expectOneCopyEach();
        // The message accepted last was never confirmed; the answers before
        // it were kept.
        auto rows = history();
        std::sort(rows.begin(), rows.end());
        QStringList results;
        for (const auto& row : rows)
            results << row.second;
        QStringList expected;
        for (int i = 1; i <= 5; ++i)
            expected << (i == stopAfter ? QString::fromLatin1(SendNotConfirmed) : QStringLiteral("OK"));
        EXPECT_EQ(results, expected);
        for (const auto& row : history())
            EXPECT_NE(row.second, QLatin1String(NotSentYet)) << row.first.toStdString();
    }
}

TEST_F(StoppedMailing, StopsDuringRestartsToo)
{
    clients.endAfterAccepting = 2;
    EXPECT_THROW(runMailing(false, &clients), ProgramEnded);
    clients.endAfterAccepting = 4;
    EXPECT_THROW(runMailing(true, &clients), ProgramEnded);
    runMailing(true, &clients);
    expectOneCopyEach();
    EXPECT_EQ(history().size(), 5);
}

TEST_F(StoppedMailing, LongListStoppedTwiceStillGivesEveryoneOneCopy)
{
    for (int i = 0; i < 70; ++i)
        addSubscriberNamed(QStringLiteral("member%1@example.com").arg(i, 2, 10, QLatin1Char('0')), "Member");
    clients.endAfterAccepting = 33;
    EXPECT_THROW(runMailing(false, &clients), ProgramEnded);
    clients.endAfterAccepting = 61;
    EXPECT_THROW(runMailing(true, &clients), ProgramEnded);
    const MailingRun last = runMailing(true, &clients);

    QStringList to = recipients(clients.outbox());
    EXPECT_EQ(to.size(), 75);
    to.removeDuplicates();
    EXPECT_EQ(to.size(), 75) << "no address got a second copy";
    const auto rows = history();
    EXPECT_EQ(rows.size(), 75);
    int unconfirmed = 0;
    for (const auto& row : rows)
        unconfirmed += row.second == QLatin1String(SendNotConfirmed) ? 1 : 0;
    EXPECT_EQ(unconfirmed, 2) << "only the two messages accepted as the program ended";
    EXPECT_EQ(last.countStartingWith("SMTP: Email has already been sent to email address "), 61);
}

TEST_F(StoppedMailing, LostConnectionAfterTheAcceptCountsAsSent)
{
    clients.outbox().dropAfterAccepting = 2;
    const MailingRun run = runMailing(false, &clients);
    expectOneCopyEach();
    EXPECT_TRUE(run.lines.contains("SMTP: Email sent to bob@example.com"));
    runMailing(true, &clients);
    expectOneCopyEach();
}

TEST_F(StoppedMailing, EndBeforeTheServerAnsweredIsNeverSentAgain)
{
    // Whether the server took it cannot be known: the address keeps its
    // unconfirmed row, and a restart leaves it alone rather than risk a
    // second copy.
    clients.duringSend = [&] {
        if (clients.outbox().sent.size() == 2)
            throw ProgramEnded{};
    };
    EXPECT_THROW(runMailing(false, &clients), ProgramEnded);
    clients.duringSend = nullptr;
    const MailingRun restart = runMailing(true, &clients);

    EXPECT_EQ(recipients(clients.outbox()),
              (QStringList{"ann@example.com", "bob@example.com", "dee@example.com", "eve@example.com"}));
    EXPECT_TRUE(restart.lines.contains("SMTP: Email has already been sent to email address cal@example.com Skipping"));
    const auto rows = history();
    EXPECT_TRUE(rows.contains(std::pair<QString, QString>{"cal@example.com", QLatin1String(SendNotConfirmed)}));
}

} // namespace
} // namespace mox::test
