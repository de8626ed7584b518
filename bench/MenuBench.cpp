// Figures of the main window: start with the database present until the
// window shows its auto-responder list, and selecting an auto-responder
// whose list holds 100,000 subscribers.
#include "BenchSupport.h"
#include "MessageBox.h"
#include "Query.h"
#include "StartupDialogs.h"
#include "TdmFIB.h"
#include "ufrmMenu.h"
#include "ufrmProcessAR.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include "DatasetGrid.h"

#include <cstdlib>
#include <functional>

using namespace mox;
using namespace mox::bench;

namespace {

constexpr int kListRows = 100000;

// Each statement is committed at once, so the CREATE TABLE is done before the INSERTs that use it.
void Exec(TdmFIB& dm, const QString& sql)
{
    dm.TransWrite.ensureStarted();
    Query q(dm.dbFBAuto, dm.TransWrite);
    q.setSql(sql);
    q.exec();
    dm.TransWrite.commit();
}

// The database the measured start finds: three auto-responders, one with
// a list of 100,000 subscribers.
void Prepare(const QString& folder)
{
    // This data module is local to the function and is destroyed when Prepare returns, so the
    // measured start opens the database on its own.
    TdmFIB dm(folder, MessageBoxDialogs());
    if (!dm.DataModuleCreate())
        std::exit(1);
    Exec(dm, "CREATE TABLE EMLBIG (ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, FOLLOWUPDATE DATEVALUE, "
             "FOLLOWUP INTEGERVALUE, FIRST_NAME STR40, LAST_NAME STR40, CITY STR40, "
             "CONSTRAINT PK_EMLBIG PRIMARY KEY (ID))");
    // Of the three auto-responders, only ID 3 names a list table; the other two have an empty
    // TBLNAME.
    Exec(dm, "INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (2, 'A small list', '')");
    Exec(dm, "INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (3, 'Big newsletter', 'EMLBIG')");
    Exec(dm, "INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (4, 'Webinar', '')");
    dm.TransWrite.ensureStarted();
    Query q(dm.dbFBAuto, dm.TransWrite);
    q.setSql("INSERT INTO EMLBIG (ID, STATUS, EMAIL, FOLLOWUPDATE, FOLLOWUP, FIRST_NAME, LAST_NAME, CITY) "
             "VALUES (:ID, 0, :EMAIL, CURRENT_DATE + 30, 1, 'Anna', 'Subscriber', 'Springfield')");
    for (int i = 0; i < kListRows; ++i) {
        q.setParam("ID", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        q.setParam("EMAIL", QString("person%1@rig.test").arg(i, 7, 10, QChar('0')));
        q.exec();
    }
    dm.TransWrite.commit();
}

// Returns true at once if done() already holds. Otherwise it alternates up to 5 ms of event
// processing with a 200 µs sleep, and gives up with false once more than timeoutMs has passed.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    Stopwatch clock;
    while (!done()) {
        if (clock.ms() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Mox Auto Responder");
    SetMessageBoxResponder([](const MessageBoxRequest& r) {
        return r.buttons.testFlag(MsgButton::Yes) ? MsgResult::Yes : MsgResult::Ok;
    });
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    Prepare(folder);
    // This is the peak after the preparation alone, reported later as the benchmark's own share.
    const long baseline = peakResidentKiB();

    // The start, as the program runs it: window, data module, show, first
    // paint. The list is open when the first pass window appears.
    double listShownMs = -1;
    Stopwatch clock;
    // The 1 ms timer fires only while events are processed. It records the time of the first check
    // that finds a visible TfrmProcessAR, and leaves listShownMs at -1 if none appears.
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmProcessAR*>(w) && w->isVisible() && listShownMs < 0)
                listShownMs = clock.ms();
    });
    watch.start();
    // The window is made and handed the data module before DataModuleCreate and show(), all inside
    // the timed span.
    auto menu = std::make_unique<TfrmMenu>(folder);
    auto dm = std::make_unique<TdmFIB>(folder, MessageBoxDialogs());
    menu->setDataModule(dm.get());
    if (!dm->DataModuleCreate())
        return 1;
    menu->show();
    // The start counts as over once the first paint is done and no pass is running; after 120 s
    // the benchmark fails with 1.
    if (!WaitUntil([&] { return menu->firstPaintDone() && !menu->passRunning(); }, 120000))
        return 1;
    const double startedMs = clock.ms();
    watch.stop();
    figure("start to main window with its auto-responder list", listShownMs, "ms");
    figure("start including the automatic pass (3 auto-responders)", startedMs, "ms");
    figure("  auto-responders listed", menu->responderCount(), "rows");
    figure("peak resident memory after start", peakResidentKiB() / 1024.0, "MiB");
    figure("  of which the benchmark's own preparation", baseline / 1024.0, "MiB");

    // Selecting the big list: opened, columns built, first rows painted.
    menu->selectResponder(0);
    QApplication::processEvents();
    const long before = residentKiB();
    clock.restart();
    menu->selectResponder(1); // "Big newsletter" sorts second
    QApplication::processEvents();
    const double selectMs = clock.ms();
    auto* grid = menu->findChild<DatasetGrid*>(QStringLiteral("gridEmail"));
    QAbstractItemModel* rows = grid->view()->model();
    figure("select an auto-responder with 100,000 subscribers: first rows shown", selectMs, "ms");
    figure("  rows fetched for the first screen", rows->rowCount(), "rows");
    figure("  memory added", (residentKiB() - before) / 1024.0, "MiB");
    clock.restart();
    // Moving to the last row fetches every remaining row before the next count.
    grid->last();
    QApplication::processEvents();
    figure("  navigator 'last': every row fetched and shown", clock.ms(), "ms");
    figure("  rows in the grid", rows->rowCount(), "rows");
    figure("peak resident memory of the benchmark", peakResidentKiB() / 1024.0, "MiB");

    // menu is declared after dm, so on its own it would outlive dm by destruction order. Resetting
    // it first keeps the window from outliving the data module it was given.
    menu.reset();
    dm.reset();
    return 0;
}
