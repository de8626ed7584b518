// Figures of the processing pass: a mailbox of 1,000 subscription requests,
// 1,000 due follow-ups with one SMTP connection each next to Postfix's
// smtp-source doing the same, and the selection of due rows in a large list
// with and without its indexes. The first two need the loopback mail rig.
#include "BenchSupport.h"
#include "Bookkeeping.h"
#include "Dataset.h"
#include "FollowUpSending.h"
#include "ListTable.h"
#include "MailAccess.h"
#include "MailRig.h"
#include "OutgoingMessage.h"
#include "PassBenchSetup.h"
#include "PassObserver.h"
#include "Query.h"
#include "ResponderRows.h"
#include "SendRecord.h"
#include "RunProcessingPass.h"
#include "TdmFIB.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace mox;
using namespace mox::bench;

namespace {

// MailCount is the number of requests delivered, due rows sent and smtp-source messages. ListRows
// sizes the list for the selection figures, of which one row in 100 is due.
constexpr int MailCount = 1000;
constexpr int ListRows = 100000;

// Counts every log line of a pass, and as errors those that start with ERR or SMTP: ERROR. Only
// errors is reported.
class CountingObserver : public PassObserver {
public:
    void lineAdded(const LogLine& line) override
    {
        ++lines;
        if (line.text.startsWith(QLatin1String("ERR")) || line.text.startsWith(QLatin1String("SMTP: ERROR")))
            ++errors;
    }
    int lines = 0;
    int errors = 0;
};

// The real clients, with the time spent in SMTP sessions (connect, send,
// end) added up: what is left of a pass is the engine's own work.
class TimedSender : public MailSender {
public:
    // ms is held by reference, so every sender a factory makes adds to the same total, which must
    // outlive them.
    TimedSender(std::unique_ptr<MailSender> real, double& ms) : real_(std::move(real)), ms_(ms) {}
    void connect() override { timed([&] { real_->connect(); }); }
    bool connected() const override { return real_->connected(); }
    void send(const QString& from, const QStringList& to, const QByteArray& raw) override
    {
        timed([&] { real_->send(from, to, raw); });
    }
    void end() override { timed([&] { real_->end(); }); }

private:
    // The elapsed time is added on success and on a thrown exception alike, then the exception is
    // rethrown. A failed session still counts as SMTP time, and its error still reaches the pass.
    // connected() is not timed.
    template <class Step>
    void timed(Step step)
    {
        Stopwatch clock;
        try {
            step();
        } catch (...) {
            ms_ += clock.ms();
            throw;
        }
        ms_ += clock.ms();
    }
    std::unique_ptr<MailSender> real_;
    double& ms_;
};

// Readers are passed through unwrapped, so only sending is split out of the pass time. Each call
// builds the real factory anew.
class TimedMailClients : public MailClientFactory {
public:
    std::unique_ptr<MailboxReader> mailboxReader(const Pop3Settings& s, const TlsSettings& tls,
                                                 const MailSessionHooks& hooks) override
    {
        return RealMailClients().mailboxReader(s, tls, hooks);
    }
    std::unique_ptr<MailSender> mailSender(const SmtpSettings& s, const TlsSettings& tls,
                                           const MailSessionHooks& hooks) override
    {
        return std::make_unique<TimedSender>(RealMailClients().mailSender(s, tls, hooks), smtpMs);
    }
    double smtpMs = 0;
};

QByteArray SubscribeRequest(int n)
{
    return QStringLiteral("From: Person %1 <person%1@rig.test>\r\nTo: responder@rig.test\r\nSubject: Please subscribe me\r\n"
                          "Date: Wed, 10 Jun 2026 09:30:00 +0200\r\nMessage-ID: <%2@rig.test>\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                          "Hello,\r\nplease add me to the list.\r\nFirst name: Person %1\r\nCity: Springfield\r\n"
                          "Thank you\r\n")
        .arg(n)
        .arg(newId())
        .toUtf8();
}

// clients defaults to nullptr and is handed to quickOptions as is. Only dueFollowUps supplies the
// timing factory.
PassResult runPass(const QString& folder, CountingObserver& observer, MailClientFactory* clients = nullptr)
{
    return RunProcessingPass(folder, observer, quickOptions(clients));
}

void mailboxOfSubscriptions(TdmFIB& dm, const QString& folder, const test::MailRig& rig)
{
    // Emptying the mailbox first leaves the 1,000 requests delivered below as the only mail in it.
    rig.clearMailbox(QStringLiteral("responder"));
    createList(dm, QStringLiteral("EMLSUBS"));
    // Responder 2 gets the rig's POP3 host and port and no SMTP server.
    addResponder(dm, {2, QStringLiteral("Bench 2"), QStringLiteral("EMLSUBS"), rig.host(), rig.pop3Port(), QString(), 0});
    // These two rules tie the body labels First name and City to the list's FIRSTNAME and CITY
    // columns.
    exec(dm, "INSERT INTO TBLAUTOEXTRACT (ID, IDRESPONSE, EMAILTXT, FLDNAME, INCLUDE) VALUES (2, 2, 'First name', 'FIRSTNAME', 1)");
    exec(dm, "INSERT INTO TBLAUTOEXTRACT (ID, IDRESPONSE, EMAILTXT, FLDNAME, INCLUDE) VALUES (3, 2, 'City', 'CITY', 1)");
    for (int n = 0; n < MailCount; ++n)
        rig.deliver(QStringLiteral("responder"), SubscribeRequest(n));

    CountingObserver observer;
    // Taken before the pass, to set beside the peak reported after it.
    const long residentBefore = residentKiB();
    Stopwatch clock;
    const PassResult result = runPass(folder, observer);
    const double ms = clock.ms();
    const int added = countOf(dm, "SELECT COUNT(*) FROM EMLSUBS");

    figure("1,000 subscription requests: one pass", ms, "ms");
    // The rate comes from the pass time: 1,000 messages in 2,500 ms give 1,000 × 1,000 / 2,500 =
    // 400 msg/s.
    figure("1,000 subscription requests: messages per second", MailCount * 1000.0 / ms, "msg/s");
    figure("1,000 subscription requests: rows added", added, "rows");
    figure("1,000 subscription requests: error lines", observer.errors, "lines");
    figure("resident memory before the pass", residentBefore / 1024.0, "MiB");
    figure("peak resident memory after the pass", peakResidentKiB() / 1024.0, "MiB");
    figure("mailbox left on the server", rig.messages(QStringLiteral("responder")).size(), "messages");
    // Clears TBLAUTORESPONSE once the figures are taken, before the next step adds its own
    // responder.
    exec(dm, "DELETE FROM TBLAUTORESPONSE");
}

// The part of the engine's time that durability costs: the record of an
// accepted send alone, one commit each, over the rows just sent to.
void recordsAlone(TdmFIB& dm)
{
    QStringList ids;
    {
        // The IDs of every row in EMLDUE are read in the shared read transaction, which is rolled
        // back because nothing was written.
        Query q(dm.dbFBAuto, dm.TransRead);
        dm.TransRead.ensureStarted();
        q.setSql("SELECT ID FROM EMLDUE");
        q.exec();
        while (q.next())
            ids << q.field(0).asString();
        q.close();
        dm.TransRead.rollbackQuietly();
    }
    // A transaction of its own for the recorder, apart from the data module's shared ones.
    Transaction t(dm.dbFBAuto, TransactionKind::ReadCommittedWait);
    // Builds the send for one EMLDUE row, keyed by its ID: FOLLOWUP is set to followUp and
    // FOLLOWUPDATE to today, for responder 3 with followUp as the sequence number.
    auto sendTo = [](const QString& id, int followUp) {
        AcceptedSend send;
        send.table = QStringLiteral("EMLDUE");
        send.keyFields = {QStringLiteral("ID")};
        send.keyValues = {id};
        send.fldFollowUp = QStringLiteral("FOLLOWUP");
        send.followUp = followUp;
        send.fldFollowUpDate = QStringLiteral("FOLLOWUPDATE");
        send.followUpDate = QDate::currentDate();
        send.responderId = 3;
        send.sequenceNo = followUp;
        send.email = QStringLiteral("bob@rig.test");
        return send;
    };
    // At least 1, so the per-message division never divides by zero. With no rows, both lookup
    // loops still run once.
    const double count = std::max<double>(1, ids.size());
    // As the pass records: one recorder whose statements stay prepared.
    SendRecorder recorder(dm.dbFBAuto, t);
    Stopwatch clock;
    for (const QString& id : ids)
        recorder.record(sendTo(id, 2));
    figure("record of an accepted send, one commit (now), per message", clock.ms() / count, "ms");
    // The earlier way: the row posted and the history row written in two
    // commits of their own.
    clock.restart();
    for (const QString& id : ids) {
        // Follow-up 3, not 2, so each row is moved on again rather than written with the value the
        // first loop left.
        const AcceptedSend send = sendTo(id, 3);
        recorder.advanceRow(send);
        AddEmailHistory(send.responderId, send.sequenceNo, send.email, QStringLiteral("OK"));
    }
    figure("the same as two commits (before), per message", clock.ms() / count, "ms");
    // The lookups every send makes before it goes out, each its own
    // statement in its own transaction.
    clock.restart();
    // Runs as many times as there are rows, so the lookup figures compare per message with the
    // record figures.
    for (int n = 0; n < count; ++n)
        IsEmailBounced(QStringLiteral("bob@rig.test"));
    figure("bounce register lookup, per message", clock.ms() / count, "ms");
    clock.restart();
    for (int n = 0; n < count; ++n)
        GetFollowUpDate(3, 2, QDate::currentDate());
    figure("next due date lookup, per message", clock.ms() / count, "ms");
}

void dueFollowUps(TdmFIB& dm, const QString& folder, const test::MailRig& rig)
{
    rig.clearMailbox(QStringLiteral("bob"));
    createList(dm, QStringLiteral("EMLDUE"));
    // Responder 3 has no POP3 server and the rig's SMTP host and port.
    addResponder(dm, {3, QStringLiteral("Bench 3"), QStringLiteral("EMLDUE"), QString(), 0, rig.host(), rig.smtpPort()});
    const QString html = QStringLiteral("<html><body><h1>Hello [FIRSTNAME]</h1><p>News from [*Your Company Name] for "
                                        "[CITY].</p>%1</body></html>")
                             .arg(QString(QStringLiteral("<p>Lorem ipsum dolor sit amet, consectetur adipiscing.</p>")).repeated(12));
    const QString plain = QStringLiteral("Hello [FIRSTNAME]\r\nNews for [CITY].\r\n%1")
                              .arg(QString(QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing.\r\n")).repeated(12));
    // addDueRows then fills EMLDUE with MailCount rows for this responder's message.
    addWelcome(dm, 100, 3, html, plain);
    addDueRows(dm, QStringLiteral("EMLDUE"), MailCount);
    // The size of one message as the pass builds it, for smtp-source.
    OutgoingMessageFields fields;
    fields.fromEmail = QStringLiteral("responder@rig.test");
    fields.recipient = fields.returnPath = fields.destEmail = QStringLiteral("bob@rig.test");
    fields.subject = QStringLiteral("Welcome to the bench");
    fields.html = html;
    fields.plain = plain;
    // One message is serialised from the same fields and texts, and its byte count is passed to
    // smtp-source, so both send messages of the same size.
    const qsizetype size = OutgoingMessage(fields).serialise().size();

    CountingObserver observer;
    TimedMailClients clients;
    Stopwatch clock;
    runPass(folder, observer, &clients);
    const double ours = clock.ms();

    const QString source = QStringLiteral("/usr/sbin/smtp-source");
    // Stays -1 when smtp-source is absent, fails, or runs past 600,000 ms. In that case the four
    // comparison figures are left out.
    double theirs = -1;
    if (QFile::exists(source)) {
        QProcess process;
        clock.restart();
        // The arguments give smtp-source MailCount messages of the pass's size, from a fixed
        // sender to bob at the rig's host:port.
        process.start(source, {QStringLiteral("-l"), QString::number(size), QStringLiteral("-m"), QString::number(MailCount),
                               QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("from@rig.test"),
                               QStringLiteral("-t"), QStringLiteral("bob@rig.test"),
                               QStringLiteral("%1:%2").arg(rig.host()).arg(rig.smtpPort())});
        if (process.waitForFinished(600000) && process.exitCode() == 0)
            theirs = clock.ms();
        else
            std::printf("smtp-source failed: %s\n", process.readAllStandardError().constData());
    }

    figure("1,000 due follow-ups: message size", static_cast<double>(size), "bytes");
    figure("1,000 due follow-ups: one pass", ours, "ms");
    figure("1,000 due follow-ups: messages per second (connection each)", MailCount * 1000.0 / ours, "msg/s");
    figure("1,000 due follow-ups: error lines", observer.errors, "lines");
    figure("1,000 due follow-ups: of which SMTP sessions", clients.smtpMs, "ms");
    // What is left after the time inside SMTP sessions: a 4,000 ms pass with 3,000 ms in sessions
    // leaves 1,000 ms of engine work.
    figure("1,000 due follow-ups: of which the engine (rows, build, records)", ours - clients.smtpMs, "ms");
    if (theirs > 0) {
        figure("smtp-source, same count and size, connection each", theirs, "ms");
        figure("smtp-source messages per second", MailCount * 1000.0 / theirs, "msg/s");
        figure("ratio: pass time / smtp-source time", ours / theirs, "x");
        // The share is the ratio turned over: a 4,000 ms pass against 2,000 ms for smtp-source
        // gives a ratio of 2 x and a share of 50 %.
        figure("pass rate as a share of smtp-source's (goal: 50)", 100.0 * theirs / ours, "%");
    }
    // Let Postfix deliver what it accepted before the mailbox is emptied
    // (and before the disk is timed alone).
    rig.waitForMessages(QStringLiteral("bob"), 2 * MailCount, 180000);
    // Runs after the wait, over the same EMLDUE rows the pass sent to.
    recordsAlone(dm);
    rig.clearMailbox(QStringLiteral("bob"));
    exec(dm, "DELETE FROM TBLAUTORESPONSE");
}

double selectDue(TdmFIB& dm)
{
    // One transaction spans all seven runs and is rolled back afterwards, as nothing is written.
    Transaction t(dm.dbFBAuto, TransactionKind::ReadCommittedWait);
    ListColumns columns;
    columns.email = QStringLiteral("EMAIL");
    columns.followUp = QStringLiteral("FOLLOWUP");
    columns.followUpDate = QStringLiteral("FOLLOWUPDATE");
    const ListTable list = ListTable::open(t, QStringLiteral("EMLBIG"), columns);
    std::vector<double> times;
    int found = 0;
    for (int run = 0; run < 7; ++run) {
        Stopwatch clock;
        // A fresh Dataset each run is prepared for the due rows with follow-up 0 as of today. It
        // is fetched in full, so the time covers reading every match.
        Dataset due(dm.dbFBAuto, t);
        list.prepareDueRows(due, 0, QDate::currentDate());
        due.open();
        due.fetchAll();
        found = due.rowCount();
        due.close();
        times.push_back(clock.ms());
    }
    t.rollbackQuietly();
    std::sort(times.begin(), times.end());
    // Rows with n divisible by 100 are the due ones, so 100,000 rows give 1,000. Any other count
    // is printed, and the median is still returned.
    if (found != ListRows / 100)
        std::printf("unexpected count of due rows: %d\n", found);
    // Index 3 of the seven sorted times, the median.
    return times[times.size() / 2];
}

void dueSelection(TdmFIB& dm)
{
    createList(dm, QStringLiteral("EMLBIG"));
    {
        Transaction& t = dm.TransWrite;
        t.ensureStarted();
        Query q(dm.dbFBAuto, t);
        q.setSql("INSERT INTO EMLBIG (ID, STATUS, EMAIL, FOLLOWUPDATE, FOLLOWUP, FIRSTNAME, CITY) "
                 "VALUES (:ID, 0, :EMAIL, :DUE, :FOLLOWUP, 'Person', 'Springfield')");
        const QDate today = QDate::currentDate();
        for (int n = 0; n < ListRows; ++n) {
            // n = 0, 100, 200 and so on are due: dated yesterday, with follow-up 0. The others are
            // dated 1 to 30 days ahead with follow-up 1 to 5, so n = 1 gives two days ahead and
            // follow-up 2.
            const bool due = n % 100 == 0;
            q.setParam("ID", newId());
            q.setParam("EMAIL", QStringLiteral("person%1@rig.test").arg(n, 6, 10, QLatin1Char('0')));
            q.setParam("DUE", due ? today.addDays(-1) : today.addDays(1 + n % 30));
            q.setParam("FOLLOWUP", due ? 0 : 1 + n % 5);
            q.exec();
        }
        // One commit covers all 100,000 inserts.
        t.commit();
    }
    // Measured before the indexes exist and again after they are created, over the same rows.
    figure("due rows of 100,000 (1% due), primary key only: median of 7", selectDue(dm), "ms");
    Stopwatch clock;
    exec(dm, "CREATE INDEX IDX_EMLBIG01 ON EMLBIG (EMAIL)");
    exec(dm, "CREATE INDEX IDX_EMLBIG02 ON EMLBIG (FOLLOWUP)");
    exec(dm, "CREATE INDEX IDX_EMLBIG03 ON EMLBIG (FOLLOWUPDATE)");
    figure("creating indexes on EMAIL, FOLLOWUP, FOLLOWUPDATE", clock.ms(), "ms");
    figure("due rows of 100,000 (1% due), with the indexes: median of 7", selectDue(dm), "ms");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    TdmFIB dm(folder, quietDialogs());
    if (!dm.DataModuleCreate())
        return 1;

    // "followups": only the sending figures.
    const bool onlyFollowUps = app.arguments().contains(QStringLiteral("followups"));
    // Without the rig, only the due selection runs, since it needs the database alone.
    if (test::MailRig::available()) {
        const test::MailRig& rig = test::MailRig::instance();
        if (!onlyFollowUps)
            mailboxOfSubscriptions(dm, folder, rig);
        dueFollowUps(dm, folder, rig);
    } else {
        std::printf("mail rig not running: the mailbox and sending figures are skipped\n");
    }
    if (!onlyFollowUps)
        dueSelection(dm);
    return 0;
}
