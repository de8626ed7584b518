// Writes the workbooks kept under fixtures/workbook/ from their recipes in
// WorkbookFixture.cpp; run it after changing a recipe.
#include "WorkbookFixture.h"

#include <QDir>

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: workbook_fixture_writer <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    mox::test::writeZip(folder.filePath("people.xlsx"), mox::test::workbookParts(mox::test::peopleWorkbook()));
    return 0;
}
