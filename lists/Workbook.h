#pragma once
// Excel workbooks (.xlsx) as rows: the sheets of a workbook, one sheet read
// row by row, and a new workbook written row by row.
#include "TabularData.h"

namespace mox {

// The names of the workbook's sheets, in order. Throws TabularError.
QStringList workbookSheetNames(const QString& path);
// The rows of the sheet at `sheetIndex` (0 = the first). Throws TabularError.
std::unique_ptr<RowSource> openWorkbookSheet(const QString& path, int sheetIndex = 0);
// A new workbook at `path` with one sheet. Throws TabularError.
std::unique_ptr<RowSink> createWorkbook(const QString& path, const QString& sheetName);

} // namespace mox
