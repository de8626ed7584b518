// The pass's rules over in-process mailboxes and sender: removal before
// subscription, requests that cannot be stored, addresses already on the
// list, the order of zero-day messages, and which rows fall due.
#include "FollowUpSending.h"
#include "IncomingMessage.h"
#include "PassTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace mox;
using namespace mox::test;

namespace {

// Key of the fake mailbox, and the port given to every responder here.
constexpr int MailboxPort = 1110;

class PassRules : public PassFixture {
protected:
    void SetUp() override
    {
        // Mail sessions go to the fakes, and EMLNEWS exists before any responder is added.
        mailClients = &fakes;
        createListTable(QStringLiteral("EMLNEWS"));
    }
    // A responder with default settings on the fake clients; the tests below show it lists into
    // EMLNEWS under the title News.
    ResponderSetup responder()
    {
        ResponderSetup setup;
        setup.useFakeClients(MailboxPort);
        return setup;
    }
    // The auto-responder with message one, "Hello", due today for these
    // subscribers.
    void addNewsWithHello(const QStringList& dueToday = {})
    {
        addResponder(responder());
        SequenceMessage welcome;
        welcome.plain = QStringLiteral("Hello");
        addMessage(2, welcome);
        for (const QString& email : dueToday)
            addSubscriber(QStringLiteral("EMLNEWS"), email, 0, QDate::currentDate());
    }
    // The same FakeMailbox each time, so a test can reset it whole with mailbox() = FakeMailbox{}.
    FakeMailbox& mailbox() { return fakes.mailbox(MailboxPort); }
    void deliverRequest(const QString& from, const QString& subject, const QString& body = QString())
    {
        mailbox().messages.append(PersonalMessage(from, QStringLiteral("responder@rig.test"), subject, body));
    }
    // Ordered by address and then ID, so comparisons do not depend on insert order.
    QList<QVariantMap> listRows() { return rows(QStringLiteral("SELECT * FROM EMLNEWS ORDER BY EMAIL, ID")); }
    // Reads the first row with this address; the address must have a row, since first() is taken
    // of the result.
    int followUpOf(const QString& email)
    {
        return rows(QStringLiteral("SELECT FOLLOWUP FROM EMLNEWS WHERE EMAIL = %1").arg(Sql(email)))
            .first()
            .value("FOLLOWUP")
            .toInt();
    }
    // The recipients of every sent message, in send order.
    QStringList sentTo() const
    {
        QStringList addresses;
        for (const SentMessage& sent : fakes.outbox.sent)
            addresses += sent.recipients;
        return addresses;
    }

    FakeMailClients fakes;
};

} // namespace

TEST_F(PassRules, RemovalDeletesEveryRowOfTheSenderAndIsNeverASubscription)
{
    addResponder(responder());
    // An exact "unsubscribe" and one inside a sentence in capitals; both contain "subscribe", yet
    // neither may be taken as a subscription.
    for (const char* subject : {"unsubscribe", "Please UNSUBSCRIBE me"}) {
        SCOPED_TRACE(subject);
        // Each case starts from an empty list and removal table.
        db.exec(QStringLiteral("DELETE FROM EMLNEWS"));
        db.exec(QStringLiteral("DELETE FROM TBLREMOVAL"));
        // Two rows for the same address at different follow-ups: the removal must delete both,
        // leaving only bob's.
        addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("alice@rig.test"), 1, QDate::currentDate().addDays(5));
        addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("alice@rig.test"), 0, QDate::currentDate().addDays(5));
        addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("bob@rig.test"), 0, QDate::currentDate().addDays(5));
        // A sender with a display name: the address inside the angle brackets is the one removed.
        deliverRequest(QStringLiteral("Alice <alice@rig.test>"), QString::fromLatin1(subject));

        const PassRun run = runPass();
        SCOPED_TRACE(run.joined().toStdString());
        EXPECT_TRUE(run.has(QStringLiteral("POP3: Processing Removal from list Message from alice@rig.test")));
        EXPECT_EQ(run.countStartingWith(QStringLiteral("POP3: Processing Message from")), 0);
        const QList<QVariantMap> left = listRows();
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left.first().value("EMAIL").toString(), QStringLiteral("bob@rig.test"));
        // One removal row per request, naming the address and the responder's title.
        const QList<QVariantMap> removals = rows(QStringLiteral("SELECT EMAIL, RESPONDER FROM TBLREMOVAL"));
        ASSERT_EQ(removals.size(), 1);
        EXPECT_EQ(removals.first().value("EMAIL").toString(), QStringLiteral("alice@rig.test"));
        EXPECT_EQ(removals.first().value("RESPONDER").toString(), QStringLiteral("News"));
        // The removal request is deleted from the server.
        EXPECT_TRUE(mailbox().messages.isEmpty());
    }
}

TEST_F(PassRules, RequestThatCannotBeStoredStaysOnTheServerUntilTheTableIsMended)
{
    addResponder(responder());
    // A rule that files the "Phone" label into PHONE, a column EMLNEWS does not have yet.
    addRule(2, QStringLiteral("Phone"), QStringLiteral("PHONE"));
    deliverRequest(QStringLiteral("alice@rig.test"), QStringLiteral("subscribe"), QStringLiteral("Phone: 555 123"));

    PassRun run = runPass();
    {
        SCOPED_TRACE(run.joined().toStdString());
        // The table is checked before the mailbox is read: one line for
        // each phase, and the request is not even fetched.
        ASSERT_EQ(run.countStartingWith(QStringLiteral("ERR: ")), 2);
        EXPECT_FALSE(run.has(QStringLiteral("POP3: Processing Message from alice@rig.test")));
        // The table error comes right after the "Setting POP3 connection details" line, names the
        // missing column and says the request stays on the server.
        const QString error = run.lines.at(run.indexOf(QStringLiteral("POP3: Setting POP3 connection details")) + 1);
        EXPECT_TRUE(error.startsWith(QStringLiteral("ERR: ")) && error.contains(QStringLiteral("PHONE"))
                    && error.contains(QStringLiteral("stay on the server")));
        EXPECT_TRUE(listRows().isEmpty());
        // The request is still in the mailbox.
        EXPECT_EQ(mailbox().messages.size(), 1);
    }

    // With the column added, the next pass stores the request and deletes it from the server.
    db.exec(QStringLiteral("ALTER TABLE EMLNEWS ADD PHONE STR30"));
    run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    EXPECT_EQ(run.countStartingWith(QStringLiteral("ERR: ")), 0);
    const QList<QVariantMap> added = listRows();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first().value("PHONE").toString(), QStringLiteral("555 123"));
    EXPECT_TRUE(mailbox().messages.isEmpty());
}

TEST_F(PassRules, SecondRequestOfASubscribedAddressIsRefusedAndDeletedWithOrWithoutAUniqueIndex)
{
    addResponder(responder());
    // Run without and then with a unique index on EMAIL, so the refusal must not rest on the
    // database rejecting the duplicate.
    for (const bool uniqueIndex : {false, true}) {
        SCOPED_TRACE(uniqueIndex ? "unique index on EMAIL" : "no index on EMAIL");
        // The index is created once, in the second round, while the first round's single row is
        // still there.
        if (uniqueIndex)
            db.exec(QStringLiteral("CREATE UNIQUE INDEX IDX_EMLNEWS01 ON EMLNEWS (EMAIL)"));
        db.exec(QStringLiteral("DELETE FROM EMLNEWS"));
        addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("alice@rig.test"), 1, QDate::currentDate().addDays(3));
        deliverRequest(QStringLiteral("alice@rig.test"), QStringLiteral("subscribe"));

        const PassRun run = runPass();
        SCOPED_TRACE(run.joined().toStdString());
        ASSERT_EQ(run.countStartingWith(QStringLiteral("ERR: ")), 1);
        // The one ERR line comes right after the line for processing the request.
        const QString error = run.lines.at(run.indexOf(QStringLiteral("POP3: Processing Message from alice@rig.test")) + 1);
        EXPECT_TRUE(error.contains(QStringLiteral("alice@rig.test is already on the list"))) << error.toStdString();
        // Unlike an unstorable request, this one is not said to stay on the server; it is deleted.
        EXPECT_FALSE(error.contains(QStringLiteral("stays on the server")));
        const QList<QVariantMap> left = listRows();
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left.first().value("FOLLOWUP").toInt(), 1); // the subscriber keeps their place
        EXPECT_TRUE(mailbox().messages.isEmpty());
    }
}

// A subscription writes the sender into the auto-responder's own e-mail
// column, which need not be EMAIL: a second request is looked up there.
TEST_F(PassRules, SecondRequestIsFoundInTheAutoRespondersOwnAddressColumn)
{
    addResponder(responder());
    db.exec(QStringLiteral("ALTER TABLE EMLNEWS ADD ADDRESS EMAILADDR"));
    // The responder's e-mail column is switched to the new ADDRESS column through FLDEMAIL.
    db.exec(QStringLiteral("UPDATE TBLAUTORESPONSE SET FLDEMAIL = 'ADDRESS'"));
    // Pass 1 stores the request; pass 2 gets the same request and must find the address in ADDRESS
    // and refuse it.
    for (int pass = 1; pass <= 2; ++pass) {
        deliverRequest(QStringLiteral("alice@rig.test"), QStringLiteral("subscribe"));
        const PassRun run = runPass();
        SCOPED_TRACE(run.joined().toStdString());
        EXPECT_EQ(run.countStartingWith(QStringLiteral("ERR: alice@rig.test is already on the list")), pass == 1 ? 0 : 1);
        EXPECT_TRUE(mailbox().messages.isEmpty());
    }
    const QList<QVariantMap> stored = listRows();
    ASSERT_EQ(stored.size(), 1);
    // The stored address is compared trimmed.
    EXPECT_EQ(stored.first().value("ADDRESS").toString().trimmed(), QStringLiteral("alice@rig.test"));
}

TEST_F(PassRules, ZeroDayMessagesGoOutInOrderInOnePassAndTheRequestCanStayOnTheServer)
{
    ResponderSetup setup = responder();
    // The request is to stay on the server after it is handled; the last check finds it still
    // there.
    setup.leaveOnServer = true;
    addResponder(setup);
    const char* titles[] = {"First", "Second", "Third"};
    // Three messages at follow-ups 1 to 3, with no followWhen set, all due for a new subscriber in
    // the same pass.
    for (int i = 0; i < 3; ++i) {
        SequenceMessage message;
        message.followUp = i + 1;
        message.title = QString::fromLatin1(titles[i]);
        message.subject = QStringLiteral("Part %1").arg(i + 1);
        message.plain = QStringLiteral("Text %1").arg(i + 1);
        addMessage(2, message);
    }
    deliverRequest(QStringLiteral("subscriber@rig.test"), QStringLiteral("subscribe"));

    const PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    // Starting from -1 also requires each line to be found; each must come after the one before.
    int previous = -1;
    for (const char* title : titles) {
        const int at = run.indexOf(QStringLiteral("SMTP: Emails to process: 1 on ") + QString::fromLatin1(title));
        EXPECT_GT(at, previous) << title;
        previous = at;
    }
    EXPECT_EQ(run.countStartingWith(QStringLiteral("SMTP: Email sent to subscriber@rig.test")), 3);
    // The row ends at follow-up 3 after the three sends.
    EXPECT_EQ(listRows().first().value("FOLLOWUP").toInt(), 3);

    QStringList subjects;
    for (const SentMessage& sent : fakes.outbox.sent)
        subjects << IncomingMessage(sent.raw).subject();
    EXPECT_EQ(subjects, (QStringList{QStringLiteral("Part 1"), QStringLiteral("Part 2"), QStringLiteral("Part 3")}));
    EXPECT_EQ(fakes.outbox.sessions, 3); // one connection per message
    EXPECT_EQ(mailbox().messages.size(), 1);
}

// What the pass reads once per sequence message (merge values, attachment
// files, the next due date) belongs to that message alone: nothing of one
// message reaches the next, and every subscriber of a message gets the same.
TEST_F(PassRules, EverySequenceMessageCarriesItsOwnTitleAttachmentsAndNextDueDate)
{
    addResponder(responder());
    QTemporaryDir dir;
    // Each step's title, attachment file and followWhen; only the third has a non-zero followWhen.
    struct Step {
        const char* title;
        const char* file;
        int followWhen;
    } const steps[] = {{"First", "first-part.txt", 0}, {"Second", "second-part.txt", 0}, {"Third", "third-part.txt", 9}};
    for (int i = 0; i < 3; ++i) {
        SequenceMessage message;
        message.followUp = i + 1;
        message.title = QString::fromLatin1(steps[i].title);
        message.subject = QStringLiteral("Part %1").arg(i + 1);
        message.plain = QStringLiteral("[*Responder Title] for [EMAIL]");
        message.followWhen = steps[i].followWhen;
        addMessage(2, message);
        const QString path = dir.filePath(QString::fromLatin1(steps[i].file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("attached");
        file.close();
        // One attachment row per message, tied to that message's follow-up number.
        db.exec(QStringLiteral("INSERT INTO TBLATTACHMENT (ID, IDRESPONSE, FOLLOWUP, FILENAME) VALUES (%1, 2, %2, %3)")
                    .arg(Sql(QStringLiteral("A%1").arg(i)))
                    .arg(i + 1)
                    .arg(Sql(path)));
    }
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("ann@rig.test"), 0, QDate::currentDate());
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("bob@rig.test"), 0, QDate::currentDate());

    const PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    // The third message waits for its day: the due date written after the
    // second is the third's, not the one looked up for the first.
    ASSERT_EQ(fakes.outbox.sent.size(), 4);
    const char* recipients[] = {"ann@rig.test", "bob@rig.test"};
    // Sends go message by message, each to both subscribers: n / 2 picks the step and n % 2 the
    // recipient, so n = 3 is the Second message to bob.
    for (int n = 0; n < 4; ++n) {
        const Step& step = steps[n / 2];
        const QByteArray& raw = fakes.outbox.sent.at(n).raw;
        const QString text = QString::fromLatin1(step.title) + QStringLiteral(" for ") + QString::fromLatin1(recipients[n % 2]);
        EXPECT_TRUE(raw.contains(text.toUtf8())) << n << raw.constData();
        // Each sent message names its own attachment file and none of the others'.
        for (const Step& other : steps)
            EXPECT_EQ(raw.contains(other.file), &other == &step) << n << " " << other.file;
    }
    for (const char* address : recipients) {
        // Both rows end at follow-up 2 with a due date after today, so the third message is not
        // due yet.
        EXPECT_EQ(followUpOf(QString::fromLatin1(address)), 2) << address;
        const QDate due = rows(QStringLiteral("SELECT FOLLOWUPDATE FROM EMLNEWS WHERE EMAIL = %1")
                                   .arg(Sql(QString::fromLatin1(address))))
                              .first()
                              .value("FOLLOWUPDATE")
                              .toDate();
        EXPECT_GT(due, QDate::currentDate()) << address;
    }
}

TEST_F(PassRules, DueRowsGoInAddressOrderAndAnEmptyDueDateIsNeverDue)
{
    addResponder(responder());
    SequenceMessage welcome;
    welcome.plain = QStringLiteral("Hello");
    welcome.followWhen = 7; // the next due date is a week away
    addMessage(2, welcome);
    const QDate today = QDate::currentDate();
    // Five rows: due today, overdue by three days, no due date, due tomorrow, and one already at
    // follow-up 1 with no message after it.
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("subscriber@rig.test"), 0, today);
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("bob@rig.test"), 0, today.addDays(-3));
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("alice@rig.test"), 0, std::nullopt);
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("later@rig.test"), 0, today.addDays(1));
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("ahead@rig.test"), 1, today.addDays(-1));

    const PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    // Only the overdue row and today's are due: 2 on Welcome.
    EXPECT_TRUE(run.has(QStringLiteral("SMTP: Emails to process: 2 on Welcome")));
    const int bob = run.indexOf(QStringLiteral("SMTP: Email sent to bob@rig.test"));
    const int subscriber = run.indexOf(QStringLiteral("SMTP: Email sent to subscriber@rig.test"));
    // bob's row was added after subscriber's but goes first, in address order.
    EXPECT_TRUE(bob >= 0 && subscriber > bob);
    EXPECT_EQ(run.countStartingWith(QStringLiteral("SMTP: Email sent to")), 2);
    EXPECT_EQ(sentTo(), (QStringList{QStringLiteral("bob@rig.test"), QStringLiteral("subscriber@rig.test")}));
    EXPECT_EQ(followUpOf(QStringLiteral("bob@rig.test")), 1);
    // The row without a due date is left alone: follow-up 0 and the date still null.
    EXPECT_EQ(followUpOf(QStringLiteral("alice@rig.test")), 0);
    EXPECT_TRUE(rows(QStringLiteral("SELECT FOLLOWUPDATE FROM EMLNEWS WHERE EMAIL = 'alice@rig.test'"))
                    .first()
                    .value("FOLLOWUPDATE")
                    .isNull());
}

TEST_F(PassRules, MessageAddedToAFinishedSequenceIsDueForEveryoneWhoFinishedIt)
{
    addResponder(responder());
    // Three messages with no followWhen; both subscribers below have had all three.
    for (int n = 1; n <= 3; ++n) {
        SequenceMessage message;
        message.followUp = n;
        message.title = QStringLiteral("Part %1").arg(n);
        message.plain = QStringLiteral("Text %1").arg(n);
        addMessage(2, message);
    }
    // Finished some time ago: the due date is the day of the last send.
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("subscriber@rig.test"), 3, QDate::currentDate().addDays(-40));
    // One finished forty days ago, one two days ago.
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("bob@rig.test"), 3, QDate::currentDate().addDays(-2));

    PassRun run = runPass();
    // Nothing is due for any of the three messages.
    EXPECT_EQ(run.countStartingWith(QStringLiteral("SMTP: Emails to process: 0 on Part")), 3) << run.joined().toStdString();
    EXPECT_EQ(run.countStartingWith(QStringLiteral("SMTP: Email sent to")), 0);

    SequenceMessage fourth;
    fourth.followUp = 4;
    fourth.title = QStringLiteral("Part 4");
    fourth.subject = QStringLiteral("Part 4 is out");
    fourth.plain = QStringLiteral("Text 4");
    fourth.followWhen = 30;
    addMessage(2, fourth);
    // The second pass finds both finished subscribers due for the new message, even the one who
    // finished two days ago, and sends in address order.
    run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    EXPECT_TRUE(run.has(QStringLiteral("SMTP: Emails to process: 2 on Part 4")));
    EXPECT_EQ(followUpOf(QStringLiteral("subscriber@rig.test")), 4);
    EXPECT_EQ(followUpOf(QStringLiteral("bob@rig.test")), 4);
    EXPECT_EQ(sentTo(), (QStringList{QStringLiteral("bob@rig.test"), QStringLiteral("subscriber@rig.test")}));
}

TEST_F(PassRules, RefusedRecipientIsRecordedAndTheNextSubscriberStillGetsTheMessage)
{
    addNewsWithHello({QStringLiteral("ann@example.test"), QStringLiteral("bob@example.test")});
    // The fake outbox refuses ann as a recipient.
    fakes.outbox.refusedRecipients = {QStringLiteral("ann@example.test")};

    const PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    // One refusal line for ann; bob still gets the message.
    EXPECT_EQ(run.countStartingWith(QStringLiteral("SMTP: ERROR: 550 5.1.1 <ann@example.test>")), 1);
    EXPECT_EQ(sentTo(), QStringList{QStringLiteral("bob@example.test")});
    EXPECT_EQ(followUpOf(QStringLiteral("ann@example.test")), 0);
    EXPECT_EQ(followUpOf(QStringLiteral("bob@example.test")), 1);
    // Ordered by address: ann's refusal first, bob's OK second.
    const QList<QVariantMap> history = rows(QStringLiteral("SELECT EMAIL, SENDRESULT FROM TBLEMAILHISTORY ORDER BY EMAIL"));
    ASSERT_EQ(history.size(), 2);
    EXPECT_TRUE(history.at(0).value("SENDRESULT").toString().startsWith(QStringLiteral("550 5.1.1")));
    EXPECT_EQ(history.at(1).value("SENDRESULT").toString(), QStringLiteral("OK"));
}

TEST_F(PassRules, PoisonFirstMessageNeverHoldsUpTheSubscriptionBehindIt)
{
    addResponder(responder());
    // 190 characters before the domain, 199 in all, longer than the list's address column per the
    // case names.
    const QString longAddress = QString(190, QLatin1Char('a')) + QStringLiteral("@rig.test");
    // Each case puts a problem message first, with an optional fault set on the mailbox; dave's
    // subscription behind it must be stored every time. The size case lists message 1 at 65 × 1024
    // × 1024 = 68157440 bytes, above 64 MiB = 67108864.
    struct Case {
        const char* what;
        QByteArray first;
        std::function<void(FakeMailbox&)> fault;
        int errors;      // ERR lines of the first message
        bool firstKept;  // stays on the server
    } const cases[] = {
        {"removal from an address longer than the list's column",
         PersonalMessage(longAddress, QStringLiteral("responder@rig.test"), QStringLiteral("unsubscribe"), QString()),
         nullptr, 0, false},
        {"subscription from an address longer than the list's column",
         PersonalMessage(longAddress, QStringLiteral("responder@rig.test"), QStringLiteral("subscribe"), QString()),
         nullptr, 1, true},
        {"subject longer than the bounce lookup takes",
         PersonalMessage(QStringLiteral("carol@rig.test"), QStringLiteral("responder@rig.test"),
                         QString(40000, QLatin1Char('x')), QString()),
         nullptr, 0, true},
        {"-ERR on RETR",
         PersonalMessage(QStringLiteral("carol@rig.test"), QStringLiteral("responder@rig.test"), QStringLiteral("subscribe"), QString()),
         [](FakeMailbox& m) { m.refuseMessage = {1}; }, 1, true},
        {"-ERR on TOP",
         PersonalMessage(QStringLiteral("carol@rig.test"), QStringLiteral("responder@rig.test"), QStringLiteral("subscribe"), QString()),
         [](FakeMailbox& m) { m.refuseHeader = {1}; }, 1, true},
        {"connection lost on the message",
         PersonalMessage(QStringLiteral("carol@rig.test"), QStringLiteral("responder@rig.test"), QStringLiteral("subscribe"), QString()),
         [](FakeMailbox& m) { m.dropAt = 1; }, 1, true},
        {"unparsable bytes", QByteArray("\x01\x02\x03 not a message at all\r\n", 27), nullptr, 1, true},
        {"larger than 64 MiB",
         PersonalMessage(QStringLiteral("carol@rig.test"), QStringLiteral("responder@rig.test"), QStringLiteral("subscribe"), QString()),
         [](FakeMailbox& m) { m.listedSizes[1] = qint64(65) * 1024 * 1024; }, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("DELETE FROM EMLNEWS"));
        // A fresh mailbox per case clears the faults and counters the case before set.
        mailbox() = FakeMailbox{};
        // The problem message is message 1, which the faults refer to; dave's subscription is
        // message 2.
        mailbox().messages = {c.first, PersonalMessage(QStringLiteral("dave@rig.test"), QStringLiteral("responder@rig.test"),
                                                       QStringLiteral("subscribe"), QString())};
        if (c.fault)
            c.fault(mailbox());

        const PassRun run = runPass();
        SCOPED_TRACE(run.joined().toStdString());
        // The removal from an unlisted long address is no error and is deleted; the long subject
        // is no error but stays; every other case gives one ERR and stays.
        EXPECT_EQ(run.countStartingWith(QStringLiteral("ERR: ")), c.errors);
        QStringList subscribed;
        for (const QVariantMap& row : listRows())
            subscribed << row.value("EMAIL").toString();
        EXPECT_EQ(subscribed, QStringList{QStringLiteral("dave@rig.test")});
        // The first message stays only where firstKept says so; dave's request is deleted each
        // time.
        EXPECT_EQ(mailbox().messages, c.firstKept ? QList<QByteArray>{c.first} : QList<QByteArray>{});
    }
}

TEST_F(PassRules, MessageAcceptedBeforeTheConnectionWasLostCountsAsSent)
{
    addNewsWithHello({QStringLiteral("ann@example.test")});
    // The fake outbox drops the connection after accepting the first message.
    fakes.outbox.dropAfterAccepting = 1;

    PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    // A message the server accepted counts as sent though the connection was then lost: the row
    // moves on and history says OK.
    EXPECT_TRUE(run.has(QStringLiteral("SMTP: Email sent to ann@example.test")));
    EXPECT_EQ(run.countStartingWith(QStringLiteral("SMTP: ERROR")), 0);
    EXPECT_EQ(followUpOf(QStringLiteral("ann@example.test")), 1);
    const QList<QVariantMap> history = rows(QStringLiteral("SELECT SENDRESULT FROM TBLEMAILHISTORY"));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().value("SENDRESULT").toString(), QStringLiteral("OK"));
    ASSERT_EQ(fakes.outbox.sent.size(), 1);
    // The Message-ID header, in either capitalization, starts "<mox.2.1.".
    EXPECT_TRUE(fakes.outbox.sent.first().raw.contains("\r\nMessage-Id: <mox.2.1.")
                || fakes.outbox.sent.first().raw.contains("\r\nMessage-ID: <mox.2.1."))
        << fakes.outbox.sent.first().raw.left(600).constData();
}

TEST_F(PassRules, RecordFailureAfterAcceptanceNeverMakesTheMessageGoOutAgain)
{
    addNewsWithHello();
    // Created once for both cases; the sequence is not reset between them.
    db.exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by the test'"));
    db.exec(QStringLiteral("CREATE SEQUENCE G_UPDATES"));
    // Each case adds a trigger that refuses part of the record kept after the server accepts the
    // message, with the ERR lines expected for it.
    struct Case {
        const char* what;
        const char* trigger;
        int errors;
    } const cases[] = {
        {"row update refused once, then accepted",
         "CREATE TRIGGER T_REFUSE FOR EMLNEWS BEFORE UPDATE AS BEGIN "
         "IF (GEN_ID(G_UPDATES, 1) = 1) THEN EXCEPTION E_REFUSED; END",
         0},
        {"history row refused every time",
         "CREATE TRIGGER T_REFUSE FOR TBLEMAILHISTORY BEFORE INSERT AS BEGIN "
         "IF (NEW.SENDRESULT = 'OK') THEN EXCEPTION E_REFUSED; END",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("DELETE FROM EMLNEWS"));
        // Cleared so the send count is per case.
        fakes.outbox.sent.clear();
        addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("ann@example.test"), 0, QDate::currentDate());
        // GEN_ID raises the sequence on every update, so the first case's trigger refuses only the
        // first update made after the sequence was created.
        db.exec(QString::fromLatin1(c.trigger));

        PassRun run = runPass();
        {
            SCOPED_TRACE(run.joined().toStdString());
            // A refused history row gives one "accepted by the server" ERR line; the once-refused
            // row update gives none, and in both cases the row ends at follow-up 1.
            EXPECT_EQ(run.countStartingWith(QStringLiteral("ERR: The message to ann@example.test was accepted by the server")),
                      c.errors);
            EXPECT_EQ(run.countStartingWith(QStringLiteral("SMTP: ERROR")), 0);
            EXPECT_EQ(followUpOf(QStringLiteral("ann@example.test")), 1);
        }
        // A second pass sends nothing more: the total stays at one message.
        run = runPass();
        EXPECT_EQ(fakes.outbox.sent.size(), 1) << run.joined().toStdString();
        // Dropped so the next case can create T_REFUSE again.
        db.exec(QStringLiteral("DROP TRIGGER T_REFUSE"));
    }
}

TEST_F(PassRules, ExtractedTextLongerThanItsColumnIsCutToFit)
{
    db.exec(QStringLiteral("ALTER TABLE EMLNEWS ADD FIRSTNAME STR40"));
    addResponder(responder());
    addRule(2, QStringLiteral("First name"), QStringLiteral("FIRSTNAME"));
    // 3 + 97 = 100 characters, for a 40-character column.
    const QString name = QStringLiteral("Ann") + QString(97, QLatin1Char('n'));
    deliverRequest(QStringLiteral("ann@rig.test"), QStringLiteral("subscribe"), QStringLiteral("First name: ") + name);

    const PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    EXPECT_EQ(run.countStartingWith(QStringLiteral("ERR: ")), 0);
    const QList<QVariantMap> added = listRows();
    ASSERT_EQ(added.size(), 1);
    // Stored cut to its first 40 characters, with no ERR line.
    EXPECT_EQ(added.first().value("FIRSTNAME").toString(), name.left(40));
    EXPECT_TRUE(mailbox().messages.isEmpty());
}

TEST_F(PassRules, RequestLabelsFillTheirColumnsOfTheNewRow)
{
    db.exec(QStringLiteral("ALTER TABLE EMLNEWS ADD FIRSTNAME STR40"));
    db.exec(QStringLiteral("ALTER TABLE EMLNEWS ADD CITY STR40"));
    db.exec(QStringLiteral("ALTER TABLE EMLNEWS ADD SUBJ STR80"));
    addResponder(responder());
    // Three labels: a plain one, a non-ASCII one, and "*email subject".
    addRule(2, QStringLiteral("First name"), QStringLiteral("FIRSTNAME"));
    addRule(2, QString::fromUtf8("Город"), QStringLiteral("CITY"));
    addRule(2, QStringLiteral("*email subject"), QStringLiteral("SUBJ"));
    // The body has a line with no label, "First name:" with no space after the colon, and the
    // non-ASCII label followed by a space.
    deliverRequest(QStringLiteral("Sub Scriber <subscriber@rig.test>"), QStringLiteral("Please subscribe me"),
                   QString::fromUtf8("Hello,\nFirst name:Ann\nГород: Москва\n"));

    const PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    EXPECT_TRUE(run.has(QStringLiteral("POP3: Processing Message from subscriber@rig.test")));
    EXPECT_EQ(run.countStartingWith(QStringLiteral("ERR")), 0);
    const QList<QVariantMap> added = listRows();
    ASSERT_EQ(added.size(), 1);
    expectNewSubscriberFromMoscow(added.first());
    EXPECT_TRUE(mailbox().messages.isEmpty());
}

TEST_F(PassRules, BounceReportIsRegisteredOnceAndTheAddressGetsNothingMore)
{
    addNewsWithHello({QStringLiteral("nobody@rig.test")});
    db.exec(QStringLiteral("INSERT INTO TBLBOUNCEMSG (ID, BOUNCEMSG) VALUES ('PHRASE-1', 'undelivered mail')"));
    // A delivery report quotes the header block of the message it returns
    // inside a part of its own.
    const QByteArray report =
        "From: MAILER-DAEMON@rig.test\r\nTo: responder@rig.test\r\nSubject: Undelivered Mail Returned to Sender\r\n"
        "MIME-Version: 1.0\r\nContent-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\r\n\r\n"
        "--B\r\nContent-Type: text/plain\r\n\r\nThe mail could not be delivered.\r\n"
        "--B\r\nContent-Type: text/rfc822-headers\r\n\r\nReturn-Path: nobody@rig.test\r\n"
        "mox_Dest_Email: nobody@rig.test\r\nSubject: Welcome\r\n--B--\r\n";
    // Two copies of the report; the returned address comes from the mox_Dest_Email line in the
    // quoted headers, the line the sender puts at the top of each outgoing message.
    mailbox().messages = {report, report};

    const PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    // Both copies are handled as bounces and both try to add the address, but only the first adds
    // it: one TBLBOUNCEEMAIL row, carrying the phrase's ID.
    EXPECT_EQ(run.countStartingWith(QStringLiteral("POP3: Processing Bounce Message from MAILER-DAEMON@rig.test")), 2);
    EXPECT_EQ(run.countStartingWith(QStringLiteral("POP3: Adding Bounced Email nobody@rig.test")), 2);
    EXPECT_EQ(run.countStartingWith(QStringLiteral("POP3: Email added")), 1);
    const QList<QVariantMap> bounced = rows(QStringLiteral("SELECT EMAIL, BOUNCEID, BOUNCERESULT FROM TBLBOUNCEEMAIL"));
    ASSERT_EQ(bounced.size(), 1);
    EXPECT_EQ(bounced.first().value("EMAIL").toString(), QStringLiteral("nobody@rig.test"));
    EXPECT_EQ(bounced.first().value("BOUNCEID").toString(), QStringLiteral("PHRASE-1"));
    EXPECT_TRUE(mailbox().messages.isEmpty());
    // The welcome due for the bounced address is not sent and its row stays at follow-up 0.
    EXPECT_TRUE(run.has(QStringLiteral("SMTP: Email previously bounced nobody@rig.test email will not be sent")));
    EXPECT_TRUE(fakes.outbox.sent.isEmpty());
    EXPECT_EQ(followUpOf(QStringLiteral("nobody@rig.test")), 0);
}

// The row of a subscriber whose message the server accepted cannot be moved
// on at all: the message still goes out once only. The next checks move the
// row on once they can, and send nothing.
TEST_F(PassRules, AcceptedMessageWhoseRowCannotBeMovedOnIsNotSentAgain)
{
    addResponder(responder());
    SequenceMessage welcome;
    welcome.plain = QStringLiteral("Hello");
    addMessage(2, welcome);
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("ann@example.test"), 0, QDate::currentDate());
    db.exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by the test'"));
    // Every update to EMLNEWS is refused while this trigger exists.
    db.exec(QStringLiteral("CREATE TRIGGER T_REFUSE FOR EMLNEWS BEFORE UPDATE AS BEGIN EXCEPTION E_REFUSED; END"));
    // Send results, trimmed, from every history row.
    const auto history = [&] {
        QStringList results;
        for (const QVariantMap& row : rows(QStringLiteral("SELECT SENDRESULT FROM TBLEMAILHISTORY")))
            results << row.value("SENDRESULT").toString().trimmed();
        return results;
    };

    PassRun run = runPass();
    EXPECT_EQ(run.countStartingWith(QStringLiteral("ERR: The message to ann@example.test was accepted by the server")), 1)
        << run.joined().toStdString();
    EXPECT_EQ(fakes.outbox.sent.size(), 1);
    // The first pass sends once, and the history row holds the AcceptedRowNotMovedOn result, not
    // OK.
    EXPECT_EQ(history(), QStringList{QString::fromLatin1(AcceptedRowNotMovedOn)});

    // The second pass finds that result, sends nothing and logs that the message was accepted
    // earlier; the row is still at 0.
    run = runPass();
    EXPECT_EQ(fakes.outbox.sent.size(), 1) << run.joined().toStdString();
    EXPECT_EQ(run.countStartingWith(QStringLiteral("ERR: The message to ann@example.test was accepted on an earlier "
                                                   "check and is not sent again")),
              1);
    EXPECT_EQ(followUpOf(QStringLiteral("ann@example.test")), 0);

    // With the trigger gone the row moves on to 1, and the same single history row now reads OK.
    db.exec(QStringLiteral("DROP TRIGGER T_REFUSE"));
    run = runPass();
    EXPECT_EQ(fakes.outbox.sent.size(), 1) << run.joined().toStdString();
    EXPECT_TRUE(run.has(QStringLiteral(
        "SMTP: Email already accepted for ann@example.test on an earlier check; its list row is moved on now")));
    EXPECT_EQ(followUpOf(QStringLiteral("ann@example.test")), 1);
    EXPECT_EQ(history(), QStringList{QStringLiteral("OK")});

    // A fourth pass still sends nothing.
    run = runPass();
    EXPECT_EQ(fakes.outbox.sent.size(), 1) << run.joined().toStdString();
}
