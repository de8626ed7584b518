// Writes the workbooks kept in the repository from their recipes in
// WorkbookFixture.cpp: the test fixtures, and with a second folder the fuzz
// seeds (stored, not deflated, so that mutations reach the XML, plus one
// workbook made by the writer). Run it after changing a recipe:
//   workbook_fixture_writer tests/lists/fixtures/workbook fuzz/corpus/workbook
#include "Workbook.h"
#include "WorkbookFixture.h"

#include <QDate>
#include <QDir>

#include <iostream>

using namespace mox;
using namespace mox::test;

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: workbook_fixture_writer <fixture folder> [<seed folder>]\n";
        return 2;
    }
    const QDir fixtures(QString::fromLocal8Bit(argv[1]));
    writeZip(fixtures.filePath("people.xlsx"), workbookParts(peopleWorkbook()));
    if (argc == 3) {
        const QDir seeds(QString::fromLocal8Bit(argv[2]));
        writeZip(seeds.filePath("people-stored.xlsx"), workbookParts(peopleWorkbook()), ZipMethod::Stored);
        writeZip(seeds.filePath("every-cell-1904-stored.xlsx"), workbookParts(everyCellWorkbook()), ZipMethod::Stored);
        auto sink = createWorkbook(seeds.filePath("written.xlsx"), "Export");
        sink->writeHeader({"EMAIL", "N", "WHEN", "OK"});
        sink->writeRow({QString("a@example.com"), qlonglong(3), QDate(2024, 3, 15), true});
        sink->writeRow({QString("b\x01_x0041_"), 0.5, Cell(), false});
        sink->finish();
    }
    return 0;
}
