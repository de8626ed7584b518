#pragma once
// Delimited text files (comma, semicolon or tab between fields, quoting as
// in RFC 4180: a field in double quotes may hold the delimiter, line breaks
// and doubled quotes). The reader streams the file in pieces, so memory
// stays flat whatever its size; the writer quotes what needs it and ends
// every record with CR LF.
#include "TabularData.h"
#include "TextEncoding.h"

namespace mox {

struct DelimitedFormat {
    QChar delimiter = QLatin1Char(',');
    TextEncoding encoding = TextEncoding::Utf8;
};

// Caps that keep a malformed file (a quote never closed) from filling the
// memory; tests lower them.
struct DelimitedLimits {
    qsizetype fieldChars = qsizetype(16) << 20;
    int columns = 16384;
};

// The rows of the file; an empty line gives a row of one empty cell. Empty
// fields are empty (null) cells, the others text. A UTF-8 byte order mark
// is passed over. Throws TabularError (file unreadable, a quote left open
// at the end, a field or record beyond the caps).
std::unique_ptr<RowSource> openDelimitedText(const QString& path, const DelimitedFormat& format,
                                             const DelimitedLimits& limits = {});

// The delimiters offered: comma, semicolon, tab.
inline const QChar DelimiterChoices[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};

// Which of comma, semicolon and tab separates the fields of this text (the
// first lines of a file): the one found, outside quotes, the same number of
// times on most lines. Comma when none is found.
QChar guessDelimiter(const QString& sample);
// The same over the head of the file, decoded as given. Throws TabularError.
QChar guessFileDelimiter(const QString& path, TextEncoding encoding);

// A new delimited file; the names line is written only when writeHeader is
// called. UTF-8 files start with a byte order mark so that spreadsheet
// programs read them as UTF-8. The file takes its name only when finished.
std::unique_ptr<RowSink> createDelimitedText(const QString& path, const DelimitedFormat& format);

// One record's text (without the CR LF) with quoting where needed.
QString delimitedRecord(const QStringList& fields, QChar delimiter);

} // namespace mox
