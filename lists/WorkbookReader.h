#pragma once
// Reading a workbook's sheet as rows: the layout of the workbook (its sheets
// and date system, from workbook.xml and its relationships), the shared
// strings and the number formats that mark dates, then the sheet's rows
// streamed one <row> at a time. The caps on unpacked part sizes are given
// here so that tests can try them on small files.
#include "Workbook.h"

namespace mox::workbook {

struct ReadLimits {
    // The sheet itself is streamed, so its cap only stops endless input.
    qint64 sheetBytes = qint64(1) << 30;
    // Shared strings are held in memory for the whole read.
    qint64 sharedStringsBytes = qint64(64) << 20;
    // Every other part: the workbook, its relationships, the styles.
    qint64 otherPartBytes = qint64(64) << 20;
};

QStringList sheetNames(const QString& path, const ReadLimits& limits);
std::unique_ptr<RowSource> openSheet(const QString& path, int sheetIndex, const ReadLimits& limits);

} // namespace mox::workbook
