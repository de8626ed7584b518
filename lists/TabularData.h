#pragma once
// Rows of cells read from, or written to, a file another program made or
// will read (delimited text, a workbook). The import and export engines
// work on these, whatever the file's format, one row at a time, so that
// memory stays flat whatever the file's size.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace mox {

// One cell: a QString, double, qlonglong, bool, QDate or QDateTime; a null
// QVariant when the cell is empty.
using Cell = QVariant;
using Row = std::vector<Cell>;

// A file that cannot be read or written as its format says; what() is a
// sentence for the user.
class TabularError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RowSource {
public:
    virtual ~RowSource() = default;
    // Reads the next row into `row`; false at the end. Throws TabularError.
    virtual bool next(Row& row) = 0;
    // How much of the file has been read, from 0 to 1, for a progress bar.
    virtual double progress() const = 0;
};

class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void writeHeader(const QStringList& names) = 0;
    virtual void writeRow(const Row& row) = 0;
    // Completes the file. Throws TabularError when it cannot be written.
    virtual void finish() = 0;
};

} // namespace mox
