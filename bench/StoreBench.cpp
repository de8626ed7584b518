// Figures of the data store: creation, connection, inserts, and opening a
// large list through the grid model.
#include "BenchSupport.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "Query.h"
#include "TdmFIB.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

using namespace mox;
using namespace mox::bench;

namespace {

// The list table for the inserts and the model below, declared with the schema's domains and ID as
// primary key. It is created before any insert.
const char* kListTable = "CREATE TABLE EMLBENCH (ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, FOLLOWUPDATE DATEVALUE, "
                         "FOLLOWUP INTEGERVALUE, FIRST_NAME STR40, LAST_NAME STR40, CITY STR40, "
                         "CONSTRAINT PK_EMLBENCH PRIMARY KEY (ID))";

void insertRows(TdmFIB& dm, int count, bool commitEach, int offset)
{
    Transaction& t = dm.TransWrite;
    t.ensureStarted();
    Query q(dm.dbFBAuto, t);
    q.setSql("INSERT INTO EMLBENCH (ID, STATUS, EMAIL, FOLLOWUPDATE, FOLLOWUP, FIRST_NAME, LAST_NAME, CITY) "
             "VALUES (:ID, 0, :EMAIL, CURRENT_DATE, 0, :FIRST, :LAST, :CITY)");
    for (int i = 0; i < count; ++i) {
        // Each ID is a new UUID, uppercased and without braces.
        q.setParam("ID", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        q.setParam("EMAIL", QString("person%1@rig.test").arg(offset + i, 7, 10, QChar('0')));
        q.setParam("FIRST", QString::fromUtf8("Анна"));
        q.setParam("LAST", "Subscriber");
        q.setParam("CITY", "Springfield");
        q.exec();
        if (commitEach) {
            t.commit();
            t.start();
        }
    }
    t.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    DataModuleDialogs dialogs;
    // Every question gets the fixed answer 6 and every notice is dropped, so no dialog stops the
    // run.
    dialogs.ask = [](const QString&, const QString&) { return 6; };
    dialogs.inform = [](const QString&, const QString&) {};

    Stopwatch clock;
    {
        TdmFIB dm(folder, dialogs);
        // Restarted after construction, so only the creation itself is timed.
        clock.restart();
        dm.CreateNewDatabase();
        figure("first-run creation (schema and settings row)", clock.ms(), "ms");
    }
    TdmFIB dm(folder, dialogs);
    clock.restart();
    dm.DataModuleCreate();
    figure("connection open (database present)", clock.ms(), "ms");

    dm.TransWrite.start();
    Query::ExecuteImmediate(dm.TransWrite, kListTable);
    dm.TransWrite.commit();

    clock.restart();
    insertRows(dm, 10000, true, 0);
    // Rows per second from milliseconds: 10,000 rows in 5,000 ms give 10,000 / 5 = 2,000 rows/s.
    figure("insert 10,000 list rows, commit after each", 10000 / (clock.ms() / 1000), "rows/s");
    clock.restart();
    insertRows(dm, 10000, false, 10000);
    figure("insert 10,000 list rows, one commit", 10000 / (clock.ms() / 1000), "rows/s");
    // Untimed, and brings the table to 100,000 rows.
    insertRows(dm, 80000, false, 20000);

    const long baseRss = residentKiB();
    Transaction trans(dm.dbFBAuto, TransactionKind::ReadCommittedWait);
    Dataset ds(dm.dbFBAuto, trans);
    ds.setSelectSql("SELECT * FROM EMLBENCH ORDER BY EMAIL");
    ds.setUpdateTable("EMLBENCH");
    ds.setKeyFields("ID");
    DatasetModel model(ds);
    clock.restart();
    ds.open(100);
    model.reset();
    // With SELECT *, column 2 is EMAIL. Reading the first row's value is part of the first-screen
    // time.
    const QVariant first = model.data(model.index(0, 2));
    figure("100,000-row list: first screen of rows in the model", clock.ms(), "ms");
    figure("  memory added for the first screen", (residentKiB() - baseRss) / 1024.0, "MiB");
    clock.restart();
    while (model.canFetchMore({}))
        model.fetchMore({});
    figure("100,000-row list: fetching every row through the model", clock.ms(), "ms");
    figure("  memory added with every row fetched", (residentKiB() - baseRss) / 1024.0, "MiB");
    figure("  rows in the model", model.rowCount(), "rows");
    figure("peak resident memory of the benchmark", peakResidentKiB() / 1024.0, "MiB");
    // Exits with 1 if the model gave no value for that first cell.
    return first.isValid() ? 0 : 1;
}
