// What a pass tells its observer it did to people, and the summary the tray
// shows of it.
#include "PassCounts.h"
#include "PassTestSupport.h"

#include <gtest/gtest.h>

using namespace mox;
using namespace mox::test;

namespace {

TEST(PassCountsSummary, NamesOnlyWhatHappenedWithItsPluralForm)
{
    // Each case pairs the three counts with the summary expected of them; going by the table, the
    // counts are new subscribers, removals and bounces, and the summary names them in that order.
    // A zero count drops its phrase and its comma: {2, 0, 1} gives "2 new subscribers, 1 bounce".
    // Counts of 11 and 21 still take the plural, so in this table only a count of exactly 1 is
    // singular.
    struct Case {
        PassCounts counts;
        const char* text;
    } cases[] = {
        {{0, 0, 0}, ""},
        {{1, 0, 0}, "1 new subscriber"},
        {{2, 0, 1}, "2 new subscribers, 1 bounce"},
        {{0, 1, 0}, "1 removal"},
        {{0, 3, 2}, "3 removals, 2 bounces"},
        {{1, 1, 1}, "1 new subscriber, 1 removal, 1 bounce"},
        {{11, 21, 0}, "11 new subscribers, 21 removals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PassCountsSummary(c.counts).toStdString(), c.text);
        // empty() must agree with the summary: the counts are empty exactly when the summary text
        // is empty, which here is only the {0, 0, 0} case.
        EXPECT_EQ(c.counts.empty(), QByteArray(c.text).isEmpty());
    }
}

// Adds each outcome the pass reports through personHandled into counts, so a test can compare the
// tallies once runPass has returned.
class CountingObserver : public RecordingObserver {
public:
    void personHandled(PassOutcome outcome) override { counts.add(outcome); }
    PassCounts counts;
};

constexpr int MailboxPort = 1110;

class PassOutcomes : public PassFixture {
protected:
    void SetUp() override
    {
        // Set before anything else in the fixture so every mail session of the pass goes to these
        // fakes; the second test reads the outbox through the same object.
        mailClients = &fakes;
        createListTable(QStringLiteral("EMLNEWS"));
        ResponderSetup setup;
        setup.useFakeClients(MailboxPort);
        addResponder(setup);
        SequenceMessage welcome;
        welcome.plain = QStringLiteral("Hello");
        addMessage(2, welcome);
    }
    void deliver(const QString& from, const QString& subject)
    {
        // The message goes into the fake mailbox with an empty body, to be read by the next pass.
        fakes.mailbox(MailboxPort).messages.append(
            PersonalMessage(from, QStringLiteral("responder@rig.test"), subject, QString()));
    }

    FakeMailClients fakes;
};

// Requests that change nothing (an address already on the list, a removal
// of someone who is not on it, a report of an address registered before)
// are not counted.
TEST_F(PassOutcomes, OnlyPeopleActuallySubscribedRemovedOrRegisteredAreCounted)
{
    // Worked tally for the expected {2, 1, 1}: ann and bob are new (2), while dave is already
    // listed and is not counted; carol is listed and is removed (1), while stranger is not and is
    // not counted; the two identical bounce reports register one address once (1).
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("carol@rig.test"), 1, QDate::currentDate().addDays(5));
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("dave@rig.test"), 1, QDate::currentDate().addDays(5));
    // The bounce phrase the reports below are matched against.
    db.exec(QStringLiteral("INSERT INTO TBLBOUNCEMSG (ID, BOUNCEMSG) VALUES ('PHRASE-1', 'undelivered mail')"));
    deliver(QStringLiteral("ann@rig.test"), QStringLiteral("subscribe"));
    deliver(QStringLiteral("bob@rig.test"), QStringLiteral("subscribe"));
    deliver(QStringLiteral("dave@rig.test"), QStringLiteral("subscribe"));
    deliver(QStringLiteral("carol@rig.test"), QStringLiteral("unsubscribe"));
    deliver(QStringLiteral("stranger@rig.test"), QStringLiteral("unsubscribe"));
    // The report names the returned address in a mox_Dest_Email line; delivered twice, its second
    // copy finds the address already registered.
    const QByteArray report =
        "From: MAILER-DAEMON@rig.test\r\nTo: responder@rig.test\r\nSubject: Undelivered Mail Returned to Sender\r\n"
        "\r\nmox_Dest_Email: gone@rig.test\r\n";
    fakes.mailbox(MailboxPort).messages.append(report);
    fakes.mailbox(MailboxPort).messages.append(report);

    CountingObserver observer;
    const PassRun run = runPass(&observer);
    SCOPED_TRACE(run.joined().toStdString());
    EXPECT_EQ(observer.counts, (PassCounts{2, 1, 1}));
    EXPECT_EQ(PassCountsSummary(observer.counts), QStringLiteral("2 new subscribers, 1 removal, 1 bounce"));
}

TEST_F(PassOutcomes, PassThatOnlySendsCountsNobody)
{
    // One subscriber at follow-up 0, due today: the pass sends one message and handles no request,
    // and the send alone adds nothing to the counts.
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("ann@rig.test"), 0, QDate::currentDate());
    CountingObserver observer;
    const PassRun run = runPass(&observer);
    SCOPED_TRACE(run.joined().toStdString());
    EXPECT_EQ(fakes.outbox.sent.size(), 1);
    EXPECT_TRUE(observer.counts.empty());
}

} // namespace
