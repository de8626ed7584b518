// List import and export speed: a list of 20,000 and of 100,000 rows as a
// CSV file and as a workbook, imported into a list table with its three
// indexes (key, unique address, follow-up date), and the table exported
// again to CSV and to a workbook. Each step runs in a process of its own so
// that its peak memory is its own; comparing the two sizes shows whether
// memory stays flat in the file's size. The database writes its pages
// through at each commit, so the import figures depend much on the disk
// and on what else the machine is doing.
#include "BenchSupport.h"

#include "ListExport.h"
#include "ListImport.h"
#include "Query.h"
#include "TdmFIB.h"
#include "Workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

#include <sys/resource.h>

using namespace mox;
using namespace mox::bench;

namespace {

long startKiB = 0;

// CPU seconds of this process (the embedded engine included), user and
// system: a figure that depends less on what else the machine runs than the
// wall clock does.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void reportPeak(const std::string& step)
{
    figure((step + ": peak memory above start").c_str(), (peakResidentKiB() - startKiB) / 1024.0, "MiB");
}

DataModuleDialogs quietDialogs()
{
    DataModuleDialogs dialogs;
    dialogs.ask = [](const QString&, const QString&) { return 6; };
    dialogs.inform = [](const QString&, const QString&) {};
    return dialogs;
}

Row listRow(int i)
{
    return {QStringLiteral("person%1@example.com").arg(i), QStringLiteral("Name %1").arg(i % 977), qlonglong(0),
            QDate(2024, 1, 1).addDays(i % 700), qlonglong(i % 5), i * 0.25};
}

const QStringList Names{"EMAIL", "FIRSTNAME", "STATUS", "FOLLOWUPDATE", "FOLLOWUP", "SCORE"};

void makeFile(const QString& path, int rows)
{
    std::unique_ptr<RowSink> sink = path.endsWith(".xlsx") ? createWorkbook(path, "People")
                                                           : createDelimitedText(path, {QLatin1Char(','), TextEncoding::Utf8});
    sink->writeHeader(Names);
    for (int i = 0; i < rows; ++i)
        sink->writeRow(listRow(i));
    sink->finish();
}

void createTable(TdmFIB& dm, const QString& table)
{
    for (const QString& sql :
         {QStringLiteral("CREATE TABLE %1 (ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, FOLLOWUPDATE DATEVALUE, "
                         "FOLLOWUP INTEGERVALUE, FIRSTNAME STR30, SCORE DECIMAL(9,2), "
                         "CONSTRAINT PK_%1 PRIMARY KEY (ID))"),
          QStringLiteral("CREATE UNIQUE INDEX IDX_%1_01 ON %1 (EMAIL)"),
          QStringLiteral("CREATE INDEX IDX_%1_02 ON %1 (FOLLOWUPDATE)")}) {
        dm.TransWrite.start();
        Query::ExecuteImmediate(dm.TransWrite, sql.arg(table));
        dm.TransWrite.commit();
    }
}

void importStep(const QString& folder, const QString& file, const QString& table, const std::string& label,
                int batchSize)
{
    TdmFIB dm(folder, quietDialogs());
    if (!dm.DataModuleCreate())
        return;
    createTable(dm, table);
    const TransferTable target = describeTransferTable(dm.TransRead, table);
    ImportSourceSettings settings;
    settings.path = file;
    settings.format = sourceFormatOfFile(file);
    startKiB = residentKiB();
    const double cpuStart = cpuSeconds();
    Stopwatch watch;
    ImportSource source = openImportSource(settings);
    const ColumnMapping mapping = matchColumns(target, source.names, 0);
    long lines = 0;
    ImportObserver observer;
    observer.report = [&](const QString&) { ++lines; };
    ImportOptions options;
    if (batchSize > 0)
        options.batchSize = batchSize;
    const ImportStatistics s = importRows(dm.dbFBAuto, target, source, mapping, options, observer);
    figure((label + ": rows per second").c_str(), s.imported / (watch.ms() / 1000.0), "rows/s");
    figure((label + ": rows per CPU second").c_str(), s.imported / (cpuSeconds() - cpuStart), "rows/s");
    reportPeak(label);
    if (lines > 0 || s.imported == 0)
        figure((label + ": rows NOT imported").c_str(), double(lines), "rows");
}

void exportStep(const QString& folder, const QString& table, const QString& path, const std::string& label)
{
    TdmFIB dm(folder, quietDialogs());
    if (!dm.DataModuleCreate())
        return;
    const TransferTable source = describeTransferTable(dm.TransRead, table);
    ExportSettings settings;
    settings.path = path;
    settings.format = path.endsWith(".xlsx") ? ExportFormat::Workbook : ExportFormat::Delimited;
    startKiB = residentKiB();
    const double cpuStart = cpuSeconds();
    Stopwatch watch;
    const qint64 rows = exportTable(dm.dbFBAuto, source, settings);
    figure((label + ": rows per second").c_str(), rows / (watch.ms() / 1000.0), "rows/s");
    figure((label + ": rows per CPU second").c_str(), rows / (cpuSeconds() - cpuStart), "rows/s");
    reportPeak(label);
}

int runStep(const QStringList& args)
{
    const QString step = args.value(0);
    if (step == "make")
        makeFile(args.value(1), args.value(2).toInt());
    else if (step == "import")
        importStep(args.value(1), args.value(2), args.value(3), args.value(4).toStdString(), args.value(5).toInt());
    else if (step == "export")
        exportStep(args.value(1), args.value(2), args.value(3), args.value(4).toStdString());
    else
        return 2;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty())
        return runStep(args);

    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    {
        TdmFIB dm(folder, quietDialogs());
        dm.DataModuleCreate();
    }
    const QString program = QCoreApplication::applicationFilePath();
    int n = 0;
    for (const QString& rows : {QStringLiteral("20000"), QStringLiteral("100000")}) {
        for (const QString& kind : {QStringLiteral("csv"), QStringLiteral("xlsx")}) {
            const QString file = dir.filePath("list" + rows + "." + kind);
            const QString table = QStringLiteral("EMLBENCH%1").arg(++n);
            const QString label = QStringLiteral("import %1 rows from .%2").arg(rows, kind);
            QProcess::execute(program, {"make", file, rows});
            QProcess::execute(program, {"import", folder, file, table, label});
            QFile::remove(file);
            const QString out = dir.filePath("export" + rows + "." + kind);
            QProcess::execute(program, {"export", folder, table, out, QStringLiteral("export %1 rows to .%2").arg(rows, kind)});
            QFile::remove(out);
        }
    }
    return 0;
}
