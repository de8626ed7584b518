// Figures of the pass window (offscreen): appending 20,000 log lines the way
// a pass writes them, and a whole pass of 1,000 due follow-ups through the
// loopback rig in the window next to the same pass without one.
//
// Both parts stop at a time budget (seconds, the first two arguments) and
// then say how far they got, so that a slow window cannot hold the shared
// rig for ever; a budget of 0 for the whole pass leaves the rig alone. The follow-ups are spread over several auto-responders
// because an abort request is looked at between auto-responders.
#include "BenchSupport.h"
#include "MailRig.h"
#include "PassBenchSetup.h"
#include "PassObserver.h"
#include "ProgramFolder.h"
#include "RunProcessingPass.h"
#include "TdmFIB.h"
#include "ufrmProcessAR.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>

using namespace mox;
using namespace mox::bench;

namespace {

constexpr int LineCount = 20000;
constexpr int LineBlock = 1000;
constexpr int ResponderCount = 20;
constexpr int RowsPerResponder = 50;
constexpr int MailCount = ResponderCount * RowsPerResponder;
const QString Recipient = QStringLiteral("bob"); // a mailbox no test reads over POP3

bool passOver(const TfrmProcessAR& window)
{
    return !window.running() && window.btnClose->text() == QLatin1String("&Close");
}

// A window whose (empty) start-up pass is over; lines added now go through
// the pass to the window, with the window kept responsive after each.
void appendLines(double budgetMs)
{
    TfrmProcessAR window(nullptr);
    window.show();
    while (!passOver(window))
        QApplication::processEvents(QEventLoop::AllEvents, 20);

    const int startRows = window.ProgStatus->model()->rowCount();
    Stopwatch total;
    Stopwatch block;
    double firstBlockMs = -1;
    double lastBlockMs = -1;
    int added = 0;
    while (added < LineCount && total.ms() < budgetMs) {
        const int n = added;
        if (n % 50 == 0)
            window.AddStatus(QStringLiteral("AR"), LogText("Processing Follow-ups <b>") +
                                                       LogText::Text(QStringLiteral("Responder %1").arg(n)) + LogText("</b>"));
        else
            window.AddStatus(QStringLiteral("SMTP"), LogText("Email sent to ") +
                                                         LogText::Text(QStringLiteral("person%1@rig.test").arg(n)));
        if (++added % LineBlock == 0) {
            lastBlockMs = block.ms();
            if (firstBlockMs < 0)
                firstBlockMs = lastBlockMs;
            block.restart();
        }
    }
    const double ms = total.ms();
    // A window may put off showing what it was given; the lines count as
    // appended once the list shows the last one.
    const QAbstractItemModel* log = window.ProgStatus->model();
    while (log->rowCount() < startRows + added || window.ProgStatus->currentIndex().row() != log->rowCount() - 1)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double shownMs = total.ms();
    figure("log lines appended (of 20,000; stops at the budget)", added, "lines");
    figure("appending them: total", ms, "ms");
    figure("appending them: lines per second", added * 1000.0 / ms, "lines/s");
    figure("time of the first 1,000 lines", firstBlockMs, "ms");
    figure("time of the last 1,000 lines", lastBlockMs, "ms");
    figure("appending them until the list shows the last one", shownMs, "ms");
    window.hide();
}

QString listName(int responder) { return QStringLiteral("EMLWIN%1").arg(responder); }

void prepareResponders(TdmFIB& dm, const test::MailRig& rig)
{
    const QString html = QStringLiteral("<html><body><h1>Hello [FIRSTNAME]</h1><p>News for [CITY].</p>%1</body></html>")
                             .arg(QString(QStringLiteral("<p>Lorem ipsum dolor sit amet, consectetur adipiscing.</p>")).repeated(12));
    for (int r = 0; r < ResponderCount; ++r) {
        const qint64 id = 10 + r;
        createList(dm, listName(r));
        addResponder(dm, {id, QStringLiteral("Window bench %1").arg(id), listName(r), QString(), 0, rig.host(),
                          rig.smtpPort()});
        addWelcome(dm, 100 + id, id, html);
    }
}

// Every list row due for message 1 again.
void makeDue(TdmFIB& dm)
{
    for (int r = 0; r < ResponderCount; ++r) {
        exec(dm, QStringLiteral("DELETE FROM %1").arg(listName(r)));
        addDueRows(dm, listName(r), RowsPerResponder);
    }
}

int sentCount(TdmFIB& dm)
{
    int sent = 0;
    for (int r = 0; r < ResponderCount; ++r)
        sent += countOf(dm, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FOLLOWUP = 1").arg(listName(r)));
    return sent;
}

struct PassFigures {
    double ms = 0;
    int sent = 0;
    double rate() const { return sent * 1000.0 / ms; }
};

PassFigures passWithoutWindow(TdmFIB& dm, const QString& folder)
{
    makeDue(dm);
    PassObserver quiet;
    Stopwatch clock;
    RunProcessingPass(folder, quiet, quickOptions());
    return {clock.ms(), sentCount(dm)};
}

// As the user runs it: the window opens, the pass starts on its first paint
// and the window closes by itself when it is over.
PassFigures passInWindow(TdmFIB& dm, double budgetMs)
{
    makeDue(dm);
    TfrmProcessAR window(nullptr, quickOptions());
    window.AutoClose = true;
    QTimer budget;
    budget.setSingleShot(true);
    QObject::connect(&budget, &QTimer::timeout, &window, [&] { window.btnClose->click(); });
    Stopwatch clock;
    budget.start(static_cast<int>(budgetMs));
    window.exec();
    return {clock.ms(), sentCount(dm)};
}

void wholePass(TdmFIB& dm, const QString& folder, const test::MailRig& rig, double budgetMs)
{
    rig.clearMailbox(Recipient);
    prepareResponders(dm, rig);
    const PassFigures plain = passWithoutWindow(dm, folder);
    const PassFigures windowed = passInWindow(dm, budgetMs);
    figure("1,000 due follow-ups without a window: one pass", plain.ms, "ms");
    figure("  messages sent", plain.sent, "messages");
    figure("  messages per second", plain.rate(), "msg/s");
    figure("1,000 due follow-ups in the pass window: one pass", windowed.ms, "ms");
    figure("  messages sent (stops at the budget)", windowed.sent, "messages");
    figure("  messages per second", windowed.rate(), "msg/s");
    figure("cost of the window: 100 * (1 - window rate / plain rate)", 100.0 * (1.0 - windowed.rate() / plain.rate()), "%");
    // Let Postfix deliver what it accepted before the mailbox is emptied.
    rig.waitForMessages(Recipient, plain.sent + windowed.sent, 180000);
    rig.clearMailbox(Recipient);
    exec(dm, "DELETE FROM TBLAUTORESPONSE");
}

double secondsArgument(int argc, char** argv, int index, double fallback)
{
    return index < argc ? std::atof(argv[index]) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const double lineBudgetMs = 1000 * secondsArgument(argc, argv, 1, 60);
    const double passBudgetMs = 1000 * secondsArgument(argc, argv, 2, 180);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    SetProgramFolder(folder);
    TdmFIB dm(folder, quietDialogs());
    if (!dm.DataModuleCreate())
        return 1;

    appendLines(lineBudgetMs);
    if (passBudgetMs <= 0)
        return 0;
    if (test::MailRig::available())
        wholePass(dm, folder, test::MailRig::instance(), passBudgetMs);
    else
        std::printf("mail rig not running: the whole-pass figures are skipped\n");
    return 0;
}
