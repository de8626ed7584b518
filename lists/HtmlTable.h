#pragma once
// An HTML file holding one table: a caption, a header row of column names,
// and a row per data row. Every text is escaped, so nothing from the data
// becomes markup. Written as UTF-8; the file takes its name only when
// finished.
#include "TabularData.h"

namespace mox {

std::unique_ptr<RowSink> createHtmlTable(const QString& path, const QString& title);

} // namespace mox
