#pragma once
// Workbooks for tests, written part by part into a zip the way spreadsheet
// programs lay them out: content types, relationships, a workbook with its
// sheets named through relationships (parts deliberately not numbered in
// sheet order), shared strings, and styles with date and plain number
// formats. Cell styles by index:
//   0 General                 1 built-in date (14)     2 custom d/m/yyyy
//   3 custom 0.0" dys" (plain) 4 custom h:mm:ss AM/PM   5 built-in date-time (22)
//   6 built-in 0.00 (plain)
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace mox::test {

using ZipParts = std::vector<std::pair<QString, QByteArray>>;

// Writes `parts` as a zip at `path`, deflated or, for fuzz seeds whose XML
// the fuzzer should reach by mutation, stored.
enum class ZipMethod { Deflated, Stored };
void writeZip(const QString& path, const ZipParts& parts, ZipMethod method = ZipMethod::Deflated);
// The unpacked bytes of one part of a zip; empty when it has none such.
QByteArray readZipPart(const QString& path, const QString& name);

struct FixtureSheet {
    QString name;
    QByteArray sheetData; // the <row> elements
};

struct FixtureWorkbook {
    std::vector<FixtureSheet> sheets;
    std::vector<QByteArray> sharedStrings; // each the inside of one <si>
    bool date1904 = false;
};

// The parts of the workbook, sheet i in part sheet<count - i>.xml.
ZipParts workbookParts(const FixtureWorkbook& workbook);

// A one-sheet workbook with the usual shared strings ("Alpha", a rich-text
// run, an escaped text) and the given rows.
FixtureWorkbook oneSheet(const QByteArray& sheetData, bool date1904 = false);

// The people list kept under fixtures/workbook/people.xlsx.
FixtureWorkbook peopleWorkbook();
// A 1904-system workbook with one cell of every kind, a seed for fuzzing.
FixtureWorkbook everyCellWorkbook();

} // namespace mox::test
