#pragma once
// Importing rows from a delimited text file or a workbook into a table:
// opening the source (format, encoding, delimiter, names line), the first
// rows for a preview, matching source columns to the table's columns, and
// the import itself. The import streams: it holds one batch of rows at a
// time, commits each batch, and goes on past every refused row, reporting
// it in one line.
#include "DelimitedText.h"
#include "TransferTable.h"

#include <functional>
#include <vector>

namespace mox {

class Database;

enum class SourceFormat { Delimited, Workbook };

struct ImportSourceSettings {
    QString path;
    SourceFormat format = SourceFormat::Delimited;
    DelimitedFormat delimited;
    int sheet = 0;
    bool firstLineNames = true;
};

// Workbook for .xlsx, delimited text for anything else.
SourceFormat sourceFormatOfFile(const QString& path);

struct ImportSource {
    std::unique_ptr<RowSource> rows; // positioned after the names line
    QStringList names;               // from the names line; empty without one
    qint64 rowsBefore = 0;           // source rows already read (the names line)
};

// Opens the source and reads its names line when it has one. Throws
// TabularError.
ImportSource openImportSource(const ImportSourceSettings& settings);

// Up to `count` rows from the source, for a preview.
std::vector<Row> readPreviewRows(RowSource& rows, int count);

// What each source column is called in the mapping: its name from the names
// line, or "Column 1", "Column 2"... for as many as the widest row has.
QStringList sourceColumnLabels(const QStringList& names, const std::vector<Row>& preview);

// Which source column fills each table column (-1: none), index by index.
using ColumnMapping = std::vector<int>;

// Matches by name, without regard to case and blanks; without names, the
// source columns are taken in the table's column order. A key that the
// import fills in itself is never taken from the source.
ColumnMapping matchColumns(const TransferTable& table, const QStringList& sourceNames, int sourceColumns);

struct ImportOptions {
    // List tables: leave out addresses in the bounced and removal registers.
    bool skipRegisters = true;
    // Rows per commit. The database writes its pages through at every
    // commit, so small batches rewrite the same index pages over and over;
    // a batch this size is still little memory.
    int batchSize = 10000;
};

struct ImportStatistics {
    qint64 rowsRead = 0;     // data rows, empty ones included
    qint64 imported = 0;
    qint64 emptySkipped = 0;
    qint64 duplicates = 0;   // address already in the list
    qint64 badAddresses = 0; // not the form of an address
    qint64 inRegisters = 0;  // bounced or asked to be removed
    qint64 refused = 0;      // a value or the database refused the row
    bool cancelled = false;
    QString sourceError;     // why the file could not be read to its end

    // The statistics as lines for the results box.
    QStringList summary() const;
};

struct ImportObserver {
    // One line for each row not imported.
    std::function<void(const QString& line)> report;
    // Called every few rows and at each commit; false cancels. What was
    // imported up to then stays.
    std::function<bool(const ImportStatistics& statistics, double progress)> progress;
};

// Imports the rows into the table in a transaction of its own on the
// connection. Throws TransferError before the first row when the mapping
// cannot work (nothing mapped; a list table without its EMAIL column). A
// source that breaks off ends the import with sourceError set; the rows
// before stay.
ImportStatistics importRows(Database& database, const TransferTable& table, ImportSource& source,
                            const ColumnMapping& mapping, const ImportOptions& options,
                            const ImportObserver& observer);

} // namespace mox
