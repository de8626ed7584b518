#pragma once
// Exporting every row of a table, every column in column order, to a
// delimited text file, a workbook or an HTML table. Rows stream from the
// database to the file one at a time.
#include "DelimitedText.h"
#include "TransferTable.h"

#include <functional>

namespace mox {

class Database;

enum class ExportFormat { Delimited, Workbook, Html };

struct ExportSettings {
    QString path;
    ExportFormat format = ExportFormat::Delimited;
    DelimitedFormat delimited{QLatin1Char(','), TextEncoding::Windows1251};
    bool columnNames = true; // a first line of column names
};

// The file extension of a format, without the dot: csv (txt for tab
// delimited), xlsx, html.
QString exportExtension(const ExportSettings& settings);

// Called every few rows with the rows written and the table's row count;
// false cancels (the file is then not written).
using ExportProgress = std::function<bool(qint64 written, qint64 total)>;

// Writes the table's rows into the file and returns how many, -1 when
// cancelled. Throws
// TabularError (file) and DatabaseError (reading); a failed or cancelled
// export leaves no file behind. Text columns lose their padding blanks;
// BOOLEAN columns are written as True and False.
qint64 exportTable(Database& database, const TransferTable& table, const ExportSettings& settings,
                   const ExportProgress& progress = {});

} // namespace mox
