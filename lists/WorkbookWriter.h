#pragma once
// Writing a new workbook row by row with libxlsxwriter in its constant
// memory mode: a bold header row, then cells typed as numbers, booleans,
// dates (d/m/yyyy) and text. The file appears under its name only once it
// is complete, so a failed export leaves no half-written workbook behind.
#include "TabularData.h"

namespace mox::workbook {

// A sheet name a workbook accepts: characters []:*?/\ replaced, at most 31
// characters, never empty.
QString usableSheetName(const QString& wanted);

std::unique_ptr<RowSink> createWorkbookWriter(const QString& path, const QString& sheetName);

} // namespace mox::workbook
