// Workbook files as a stranger may send them for import: the zip, the
// workbook's layout, shared strings, styles and every sheet read row by row.
// Whatever the bytes, reading ends in rows or a TabularError.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "Workbook.h"

#include <QDateTime>
#include <QTemporaryFile>

namespace mox::fuzz {

namespace {
bool isCellType(const Cell& cell)
{
    switch (cell.typeId()) {
    case QMetaType::QString:
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Bool:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

void readSheet(const QString& path, int index)
{
    auto source = openWorkbookSheet(path, index);
    Row row;
    while (source->next(row)) {
        fuzzCheck(!row.empty() && !row.back().isNull(), "a row ends in a value");
        fuzzCheck(row.size() <= 16384, "a row fits the columns of a sheet");
        for (const Cell& cell : row)
            fuzzCheck(cell.isNull() || isCellType(cell), "a cell has one of the cell types");
        const double done = source->progress();
        fuzzCheck(done >= 0.0 && done <= 1.0, "progress stays between 0 and 1");
    }
    fuzzCheck(source->progress() == 1.0, "progress is 1 at the end");
}
} // namespace

void fuzzWorkbook(const uint8_t* data, size_t size)
{
    QTemporaryFile file;
    fuzzCheck(file.open(), "a temporary file can be made");
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.flush();

    QStringList names;
    try {
        names = workbookSheetNames(file.fileName());
    } catch (const TabularError&) {
        return;
    }
    // A few sheets are plenty; a crafted workbook may name thousands.
    for (int i = 0; i < std::min<int>(static_cast<int>(names.size()), 4); ++i) {
        try {
            readSheet(file.fileName(), i);
        } catch (const TabularError& e) {
            fuzzCheck(*e.what() != '\0', "an error says what is wrong");
        }
    }
}

} // namespace mox::fuzz
