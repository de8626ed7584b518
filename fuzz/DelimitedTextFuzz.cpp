// Delimited text files as a stranger may send them for import. The first
// line of the input picks the delimiter (",", ";" or tab by its first
// character) and the encoding ("u", "w" or "l"); the rest is the file.
// Whatever the bytes, reading ends in rows or a TabularError, and the rows
// read, written out again and read back, are the same rows.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "DelimitedText.h"

#include <QTemporaryFile>

namespace mox::fuzz {

namespace {

constexpr int RoundTripRows = 200;

std::vector<Row> readRows(const QString& path, const DelimitedFormat& format, const DelimitedLimits& limits,
                          bool& failed)
{
    std::vector<Row> rows;
    failed = false;
    try {
        auto source = openDelimitedText(path, format, limits);
        Row row;
        while (source->next(row)) {
            fuzzCheck(!row.empty(), "a record has at least one field");
            fuzzCheck(static_cast<int>(row.size()) <= limits.columns, "a record stays within the column cap");
            for (const Cell& cell : row) {
                fuzzCheck(cell.isNull() || (cell.typeId() == QMetaType::QString && !cell.toString().isEmpty()),
                          "a cell is empty or non-empty text");
                fuzzCheck(cell.isNull() || cell.toString().size() <= limits.fieldChars,
                          "a field stays within the length cap");
            }
            const double done = source->progress();
            fuzzCheck(done >= 0.0 && done <= 1.0, "progress stays between 0 and 1");
            if (static_cast<int>(rows.size()) < RoundTripRows)
                rows.push_back(row);
        }
        fuzzCheck(source->progress() == 1.0, "progress is 1 at the end");
    } catch (const TabularError& e) {
        fuzzCheck(*e.what() != '\0', "an error says what is wrong");
        failed = true;
    }
    return rows;
}

} // namespace

void fuzzDelimitedText(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const QByteArray settings = input.takeLine();
    DelimitedFormat format;
    format.delimiter = settings.startsWith(';') ? QLatin1Char(';') : settings.startsWith('\t') ? QLatin1Char('\t')
                                                                                              : QLatin1Char(',');
    format.encoding = settings.contains('w')   ? TextEncoding::Windows1251
                      : settings.contains('l') ? TextEncoding::Latin1
                                               : TextEncoding::Utf8;
    DelimitedLimits limits;
    limits.fieldChars = 4096;
    limits.columns = 256;

    QTemporaryFile file;
    fuzzCheck(file.open(), "a temporary file can be made");
    const QByteArray text = input.rest();
    file.write(text);
    file.flush();

    bool failed = false;
    const std::vector<Row> rows = readRows(file.fileName(), format, limits, failed);
    if (failed)
        return;

    // Written as UTF-8 and read back, the rows are the same.
    QTemporaryFile again;
    fuzzCheck(again.open(), "a temporary file can be made");
    const QString path = again.fileName();
    again.close();
    const DelimitedFormat utf8{format.delimiter, TextEncoding::Utf8};
    {
        auto sink = createDelimitedText(path, utf8);
        for (const Row& row : rows)
            sink->writeRow(row);
        sink->finish();
    }
    DelimitedLimits wide = limits;
    wide.fieldChars = limits.fieldChars + 1;
    bool failedAgain = false;
    const std::vector<Row> back = readRows(path, utf8, wide, failedAgain);
    fuzzCheck(!failedAgain, "what was written reads back");
    fuzzCheck(back.size() == rows.size(), "the same number of rows reads back");
    for (size_t r = 0; r < rows.size(); ++r)
        fuzzCheck(back[r] == rows[r], "every row reads back as it was");
}

} // namespace mox::fuzz
