#pragma once
// Where a workbook keeps what: the workbook part (found through the
// package's relationships), its date system, its sheets in order with the
// part of each, and its shared strings and styles parts.
#include <QString>

#include <vector>

namespace mox::workbook {

class Package;

struct SheetEntry {
    QString name;
    QString part; // empty when the workbook names no part for the sheet
    bool isWorksheet = false; // false for chart sheets and the like
};

struct WorkbookLayout {
    QString workbookPart;
    bool date1904 = false;
    std::vector<SheetEntry> sheets;
    QString sharedStringsPart; // empty when there is none
    QString stylesPart; // empty when there is none
};

// Throws TabularError when the package holds no workbook.
WorkbookLayout readLayout(Package& package, qint64 maxPartBytes);

} // namespace mox::workbook
