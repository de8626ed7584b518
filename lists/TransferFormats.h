#pragma once
// How values are written to and read from the text of import and export
// files: dates as d/m/yyyy without leading zeros (yyyy-mm-dd is read too),
// times with ":", "True" and "False", "." before decimals; "," groups
// thousands when reading and is never written. The machine's regional
// settings play no part.
#include "TabularData.h"

#include <QDate>
#include <QDateTime>

#include <optional>

namespace mox {

// The text of a cell in a delimited or HTML file; "" for an empty cell.
QString cellText(const Cell& cell);

// d/m/yyyy (one or two digits for day and month, four for the year) or
// yyyy-mm-dd; nullopt for anything else or a date that does not exist.
std::optional<QDate> parseDate(const QString& text);
// A date as above, optionally followed by a blank (or "T" after an ISO
// date) and H:mm or H:mm:ss.
std::optional<QDateTime> parseDateTime(const QString& text);
// H:mm or H:mm:ss.
std::optional<QTime> parseTime(const QString& text);
// "True"/"False" in any case, or 1/0.
std::optional<bool> parseBoolean(const QString& text);
// A number with an optional sign, "," between groups of thousands and "."
// before decimals, an optional leading "$": the plain digits with "." as
// the engine reads them ("-1234.5"); nullopt when it is not a number.
std::optional<QString> parseNumber(const QString& text);

// The form of an e-mail address: exactly one "@", no blanks or control
// characters, something before the "@", and a domain holding a dot that
// neither starts nor ends it.
bool isAddressForm(const QString& address);

} // namespace mox
