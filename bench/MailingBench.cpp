// Figures of a mailing to a list of 1,000 subscribers through the loopback
// rig: in the send window (offscreen, as the user runs it) and without a
// window, one SMTP connection per recipient, each attempt committed to the
// history before and after its send; next to Postfix's smtp-source sending
// the same number of messages, one connection each, in the same run.
//
// The first argument is a time budget in seconds for each mailing: an
// abort is requested when it runs out (the figures then say how far it
// got), so that a slow run cannot hold the shared rig for ever.
#include "BenchSupport.h"
#include "FakeMailClients.h"
#include "ListMailing.h"
#include "MailingHistory.h"
#include "MailRig.h"
#include "PassBenchSetup.h"
#include "ProgramFolder.h"
#include "TdmFIB.h"
#include "ufrmsendmailing.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>

using namespace mox;
using namespace mox::bench;

namespace {

constexpr int MailCount = 1000;
constexpr qint64 ResponderId = 7;
const QString ListName = QStringLiteral("EMLMAILING");
const QString Recipient = QStringLiteral("bob"); // a mailbox no test reads over POP3

void prepare(TdmFIB& dm, const test::MailRig& rig)
{
    createList(dm, ListName);
    addResponder(dm, {ResponderId, QStringLiteral("Mailing bench"), ListName, QString(), 0, rig.host(), rig.smtpPort()});
    const QString html = QStringLiteral("<html><body><h1>Hello [FIRSTNAME]</h1><p>News for [CITY].</p>%1</body></html>")
                             .arg(QString(QStringLiteral("<p>Lorem ipsum dolor sit amet, consectetur adipiscing.</p>"))
                                      .repeated(12));
    addWelcome(dm, 500, ResponderId, html, QStringLiteral("Hello [FIRSTNAME], news for [CITY]."));
    exec(dm, QStringLiteral("UPDATE TBLRESPONDER SET FOLLOWUP = -1 WHERE ID = 500"));
    addDueRows(dm, ListName, MailCount);
}

struct Figures {
    double ms = 0;
    int sent = 0;
    double rate() const { return ms > 0 ? sent * 1000.0 / ms : 0; }
};

int historyRows(TdmFIB& dm)
{
    return countOf(dm, QStringLiteral("SELECT COUNT(*) FROM TBLEMAILHISTORY WHERE SENDRESULT = 'OK'"));
}

Figures inWindow(TdmFIB& dm, double budgetMs)
{
    exec(dm, "DELETE FROM TBLEMAILHISTORY");
    TfrmSendMailing window(dm, nullptr, quickOptions());
    window.ResponderId = ResponderId;
    window.FollowUpNo = -1;
    window.show();
    while (window.lblTotal->text() == QLatin1String("Total emails to send: 0") && window.isVisible())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QTimer budget;
    budget.setSingleShot(true);
    QObject::connect(&budget, &QTimer::timeout, &window, [&] { window.btnAbort->click(); });
    budget.start(static_cast<int>(budgetMs));
    Stopwatch clock;
    window.btnStart->click();
    const double ms = clock.ms();
    return {ms, historyRows(dm)};
}

Figures withoutWindow(TdmFIB& dm, const QString& folder, double budgetMs, MailClientFactory* clients = nullptr)
{
    exec(dm, "DELETE FROM TBLEMAILHISTORY");
    struct Budget : MailingObserver {
        ListMailing* mailing = nullptr;
        Stopwatch clock;
        double budgetMs = 0;
        void keepResponsive() override
        {
            if (clock.ms() > budgetMs)
                mailing->RequestAbort();
        }
    };
    Budget observer;
    observer.budgetMs = budgetMs;
    ListMailing timed(dm, observer, quickOptions(clients));
    observer.mailing = &timed;
    timed.Open({ResponderId, -1, false});
    timed.OpenList();
    Stopwatch clock;
    observer.clock.restart();
    const MailingResult result = timed.Run(folder);
    return {clock.ms(), result.sent};
}

Figures smtpSource(const test::MailRig& rig, double budgetMs)
{
    QProcess process;
    const QStringList arguments{QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-m"),
                                QString::number(MailCount), QStringLiteral("-f"), QStringLiteral("responder@rig.test"),
                                QStringLiteral("-t"), rig.user(Recipient).address,
                                QStringLiteral("%1:%2").arg(rig.host()).arg(rig.smtpPort())};
    Stopwatch clock;
    process.start(QStringLiteral("/usr/sbin/smtp-source"), arguments);
    if (!process.waitForStarted(5000))
        return {};
    if (!process.waitForFinished(static_cast<int>(budgetMs))) {
        process.kill();
        process.waitForFinished();
        return {clock.ms(), 0};
    }
    const double ms = clock.ms();
    return {ms, process.exitCode() == 0 ? MailCount : 0};
}

// The durable step of every send on its own: the history row of the next
// subscriber recorded as offered to the server, and its result.
double historyCommitMs(TdmFIB& dm)
{
    exec(dm, "DELETE FROM TBLEMAILHISTORY");
    MailingHistory history(dm.dbFBAuto, ResponderId, -9, QFileInfo(dm.DatabasePath()).absolutePath() + "/bench.inflight");
    QStringList addresses;
    for (int i = 0; i < 200; ++i)
        addresses << QStringLiteral("person%1@rig.test").arg(i);
    const QStringList ids = history.queue(addresses);
    Stopwatch clock;
    for (const QString& id : ids) {
        history.begin(id);
        history.settle(id, QStringLiteral("OK"));
    }
    history.flush();
    return clock.ms() / ids.size();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const double budgetMs = 1000 * (argc > 1 ? std::atof(argv[1]) : 120);
    QApplication app(argc, argv);
    if (!test::MailRig::available()) {
        std::printf("mail rig not running: the mailing figures are skipped\n");
        return 0;
    }
    const test::MailRig& rig = test::MailRig::instance();
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    SetProgramFolder(folder);
    TdmFIB dm(folder, quietDialogs());
    if (!dm.DataModuleCreate())
        return 1;
    rig.clearMailbox(Recipient);
    prepare(dm, rig);

    const Figures source = smtpSource(rig, budgetMs);
    const Figures window = inWindow(dm, budgetMs);
    const Figures plain = withoutWindow(dm, folder, budgetMs);
    test::FakeMailClients inProcess;
    const Figures engine = withoutWindow(dm, folder, budgetMs, &inProcess);

    figure("smtp-source, 1,000 messages, one connection each", source.ms, "ms");
    figure("  messages per second", source.rate(), "msg/s");
    figure("mailing to 1,000 in the send window: one run", window.ms, "ms");
    figure("  messages sent and recorded OK (stops at the budget)", window.sent, "messages");
    figure("  messages per second", window.rate(), "msg/s");
    figure("  as a share of smtp-source's rate (goal: 50 or more)",
           source.rate() > 0 ? 100.0 * window.rate() / source.rate() : 0, "%");
    figure("mailing to 1,000 without a window: one run", plain.ms, "ms");
    figure("  messages sent (stops at the budget)", plain.sent, "messages");
    figure("  messages per second", plain.rate(), "msg/s");
    figure("the same with an in-process sender (no server at all)", engine.ms, "ms");
    figure("  messages per second", engine.rate(), "msg/s");
    figure("history: the durable record before each send, per message", historyCommitMs(dm), "ms");
    // Let Postfix deliver what it accepted before the mailbox is emptied.
    rig.waitForMessages(Recipient, source.sent + window.sent + plain.sent, 180000);
    rig.clearMailbox(Recipient);
    return 0;
}
