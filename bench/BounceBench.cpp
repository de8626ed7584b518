// Bounce management figures: purging the registered addresses from a large
// list, opening a large register and taking one address out of it, and the
// check that keeps a phrase the register refers to.
#include "BenchSupport.h"

#include "BouncePhrases.h"
#include "BouncePurge.h"
#include "BounceRegister.h"
#include "DatasetModel.h"
#include "Query.h"
#include "TdmFIB.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

using namespace mox;
using namespace mox::bench;

namespace {

constexpr int kListRows = 50000;
// Addresses written to TBLBOUNCEEMAIL; only part of them are on the list.
constexpr int kRegistered = 20000;

void fill(TdmFIB& dm)
{
    Transaction& t = dm.TransWrite;
    t.ensureStarted();
    Query::ExecuteImmediate(t, "CREATE TABLE EMLBENCH (ID RECID NOT NULL, STATUS INTEGERVALUE, EMAIL EMAILADDR, "
                               "FOLLOWUPDATE DATEVALUE, FOLLOWUP INTEGERVALUE, "
                               "CONSTRAINT PK_EMLBENCH PRIMARY KEY (ID))");
    // The CREATE is committed before the inserts below use the new table; start() then opens the
    // transaction again.
    t.commit();
    t.start();
    Query::ExecuteImmediate(t, "INSERT INTO TBLBOUNCEMSG (ID, BOUNCEMSG) VALUES ('P1', 'undelivered mail')");
    // The registered addresses below refer only to P1; nothing refers to P2, which the phrase
    // check in main relies on.
    Query::ExecuteImmediate(t, "INSERT INTO TBLBOUNCEMSG (ID, BOUNCEMSG) VALUES ('P2', 'unused phrase')");
    Query list(dm.dbFBAuto, t);
    list.setSql("INSERT INTO EMLBENCH (ID, STATUS, EMAIL, FOLLOWUPDATE, FOLLOWUP) VALUES (:ID, 0, :EMAIL, "
                "CURRENT_DATE, 0)");
    for (int i = 0; i < kListRows; ++i) {
        list.setParam("ID", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        list.setParam("EMAIL", QString("person%1@rig.test").arg(i, 7, 10, QChar('0')));
        list.exec();
    }
    // Every tenth subscriber has bounced, and as many addresses again that
    // are on no list.
    Query bounced(dm.dbFBAuto, t);
    bounced.setSql("INSERT INTO TBLBOUNCEEMAIL (EMAIL, BOUNCEID, BOUNCEDATE, BOUNCERESULT) VALUES (:EMAIL, 'P1', "
                   "CURRENT_TIMESTAMP, :LINE)");
    for (int i = 0; i < kRegistered; ++i) {
        // Even i gives list number i*5 (i = 2 gives person0000010); only even i below 10000 fall
        // within the 50,000 list rows, so 5000 list rows are registered. Odd i gives an address on
        // no list.
        const QString email = i % 2 == 0 ? QString("person%1@rig.test").arg(i * 5, 7, 10, QChar('0'))
                                         : QString("stranger%1@rig.test").arg(i, 7, 10, QChar('0'));
        bounced.setParam("EMAIL", email);
        bounced.setParam("LINE", "mox_Dest_Email: " + email);
        bounced.exec();
    }
    t.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    DataModuleDialogs dialogs;
    // Every question gets one fixed answer and notices are dropped, so no user is needed.
    dialogs.ask = [](const QString&, const QString&) { return 6; };
    dialogs.inform = [](const QString&, const QString&) {};
    TdmFIB dm(dir.path() + "/", dialogs);
    if (!dm.DataModuleCreate())
        return 1;
    fill(dm);

    Stopwatch clock;
    {
        BounceRegister bounces(dm);
        clock.restart();
        bounces.open();
        // Reading row 0 makes the register fetch rows; an invalid value ends the run with status 1
        // once the removal has been timed.
        const QVariant first = bounces.model().data(bounces.model().index(0, 0));
        figure("20,000-address register: first screen of rows", clock.ms(), "ms");
        clock.restart();
        bounces.remove(0);
        figure("20,000-address register: taking one address out", clock.ms(), "ms");
        if (!first.isValid())
            return 1;
    }

    clock.restart();
    constexpr int kChecks = 1000;
    int inUse = 0;
    for (int i = 0; i < kChecks; ++i)
        inUse += IsBounceMessageInUse(dm, i % 2 == 0 ? "P1" : "P2");
    // Total milliseconds times 1000 over 1000 checks is microseconds per check: 40 ms in all is 40
    // us/check.
    figure("phrase deletion check against 20,000 addresses", clock.ms() * 1000.0 / kChecks, "us/check");

    clock.restart();
    const long long removed = DeleteBouncedFromList(dm, "EMLBENCH");
    figure("purge of a 50,000-row list (20,000 registered)", clock.ms(), "ms");
    figure("  rows removed", static_cast<double>(removed), "rows");
    clock.restart();
    DeleteBouncedFromList(dm, "EMLBENCH");
    figure("purge of the same list again (nothing left to remove)", clock.ms(), "ms");
    figure("peak resident memory of the benchmark", peakResidentKiB() / 1024.0, "MiB");
    // Status 0 only when the 1000 alternating checks add up to 500, as they do when each P1 check
    // adds one and each P2 check none.
    return inUse == kChecks / 2 ? 0 : 1;
}
