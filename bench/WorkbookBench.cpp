// Workbook export and import speed: a 6-column list written with the
// workbook writer and read back row by row, at two sizes so that the peak
// memory shows whether it stays flat in the number of rows. A workbook with
// shared strings, as spreadsheet programs save lists, is read as well; its
// shared strings are the one table the reader holds.
#include "BenchSupport.h"

#include "Workbook.h"
#ifdef MOX_BENCH_SHARED_STRINGS
#include "WorkbookFixture.h"
#endif

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

using namespace mox;
using namespace mox::bench;

namespace {

// Each step runs in a fresh process of its own, so that the peak memory it
// reports is its own and not heap left over from an earlier step.
long startKiB = 0;
void startMeasuring()
{
    startKiB = residentKiB();
}
void reportPeak(const std::string& step)
{
    figure((step + ": peak memory above start").c_str(), (peakResidentKiB() - startKiB) / 1024.0, "MiB");
}

Row listRow(int i)
{
    return {QStringLiteral("person%1@example.com").arg(i), QStringLiteral("Name %1").arg(i % 977),
            QDate(2020, 1, 1).addDays(i % 1500), qlonglong(i % 100), i * 0.25, i % 3 == 0};
}

void writeList(const QString& path, int rows, const std::string& step)
{
    startMeasuring();
    Stopwatch watch;
    auto sink = createWorkbook(path, QStringLiteral("EMLPEOPLE"));
    sink->writeHeader({"EMAIL", "FIRSTNAME", "JOINED", "SCORE", "RATE", "ACTIVE"});
    for (int i = 0; i < rows; ++i)
        sink->writeRow(listRow(i));
    sink->finish();
    figure((step + ": rows per second").c_str(), rows / (watch.ms() / 1000.0), "rows/s");
    reportPeak(step);
    figure((step + ": file size").c_str(), QFile(path).size() / 1048576.0, "MiB");
}

void readList(const QString& path, const std::string& step)
{
    startMeasuring();
    Stopwatch watch;
    auto source = openWorkbookSheet(path);
    Row row;
    long rows = 0;
    while (source->next(row))
        ++rows;
    figure((step + ": rows per second").c_str(), rows / (watch.ms() / 1000.0), "rows/s");
    reportPeak(step);
}

#ifdef MOX_BENCH_SHARED_STRINGS
// Every address a shared string, names inline, dates and numbers styled, as
// spreadsheet programs save a list.
void makeSharedStringList(const QString& path, int rows)
{
    test::FixtureWorkbook book;
    QByteArray data;
    for (int i = 0; i < rows; ++i) {
        const QByteArray r = QByteArray::number(i + 1);
        book.sharedStrings.push_back("<t>person" + QByteArray::number(i) + "@example.com</t>");
        data += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + QByteArray::number(i) + "</v></c>"
                + "<c r=\"B" + r + "\" t=\"inlineStr\"><is><t>Name " + QByteArray::number(i % 977) + "</t></is></c>"
                + "<c r=\"C" + r + "\" s=\"2\"><v>" + QByteArray::number(43831 + i % 1500) + "</v></c>"
                + "<c r=\"D" + r + "\"><v>" + QByteArray::number(i % 100) + "</v></c>"
                + "<c r=\"E" + r + "\" s=\"6\"><v>" + QByteArray::number(i * 0.25) + "</v></c>"
                + "<c r=\"F" + r + "\" t=\"b\"><v>" + QByteArray::number(i % 3 == 0) + "</v></c></row>";
    }
    book.sheets.push_back({"People", data});
    test::writeZip(path, test::workbookParts(book));
}
#endif

int runStep(const QStringList& args)
{
    const QString step = args.value(0);
    const QString path = args.value(1);
    const int rows = args.value(2).toInt();
    const std::string label = QString::number(rows).toStdString() + " rows x 6";
    if (step == "write")
        writeList(path, rows, "write " + label);
    else if (step == "read")
        readList(path, "read " + label);
#ifdef MOX_BENCH_SHARED_STRINGS
    else if (step == "make-shared")
        makeSharedStringList(path, rows);
    else if (step == "read-shared")
        readList(path, "read with shared strings " + label);
#endif
    else
        return 2;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!args.isEmpty())
        return runStep(args);

    QTemporaryDir dir;
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    for (const QString& rows : {QStringLiteral("20000"), QStringLiteral("100000")}) {
        const QString list = dir.filePath("list" + rows + ".xlsx");
        QProcess::execute(program, {"write", list, rows});
        QProcess::execute(program, {"read", list, rows});
#ifdef MOX_BENCH_SHARED_STRINGS
        const QString shared = dir.filePath("shared" + rows + ".xlsx");
        QProcess::execute(program, {"make-shared", shared, rows});
        QProcess::execute(program, {"read-shared", shared, rows});
#endif
    }
    return 0;
}
