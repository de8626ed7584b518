#pragma once
// The small conversions a workbook sheet's cells need: cell references
// ("C5") to column numbers and back, date serial numbers to dates in either
// date system, telling date number formats from plain ones, and the _xHHHH_
// escapes of workbook strings. Pure functions, no file access.
#include "TabularData.h"

#include <QStringView>

#include <optional>

namespace mox::workbook {

// Columns A..XFD: a sheet has at most this many.
inline constexpr int MaxColumns = 16384;

// The zero-based column of a cell reference such as "C5" or "xfd1"; nullopt
// when the reference is malformed or beyond the last column.
std::optional<int> columnOfReference(QStringView reference);
// "A" for 0, "AA" for 26.
QString columnName(int column);

// How a number format shows a number.
enum class NumberShape { Plain, Date, DateTime };

// The shape of a built-in number format (ids 0..163).
NumberShape builtInFormatShape(int numFmtId);
// The shape of a custom format code: a date when it has day, month or year
// parts outside quoted text, brackets and escapes; a date and time when it
// has hour or second parts.
NumberShape formatCodeShape(QStringView formatCode);

// The date (shape Date) or date and time (shape DateTime) that a serial
// number stands for in the 1900 or the 1904 date system; nullopt when the
// number is outside the dates a workbook can hold.
std::optional<Cell> dateFromSerial(double serial, bool date1904, NumberShape shape);

// A number cell's value: qlonglong when the number is a whole number that a
// double holds exactly, else double.
Cell numberCell(double value);

// Undoes the _xHHHH_ escapes with which workbooks store characters that XML
// cannot carry (control characters, and "_x" itself as _x005F_).
QString decodeEscapes(const QString& text);
// Protects text that merely looks like such an escape ("_x0041_") by
// escaping its underscore, so that it reads back as written.
QString protectEscapeLookalikes(const QString& text);

// Text from the file (a part or sheet name) as it may appear in a message:
// control characters replaced, and cut short when long.
QString shownInMessage(const QString& fileText);

} // namespace mox::workbook
