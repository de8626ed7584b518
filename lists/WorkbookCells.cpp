/*
 * Pure conversions for reading and writing workbook cells: column letters to zero-based indices
 * and back, deciding from a number format whether a number is a date, turning a serial number into
 * a date or date-time, choosing an integer or a double for a number, and undoing or protecting the
 * _xHHHH_ string escapes. Nothing here keeps state, and decodeEscapes reverses exactly what
 * protectEscapeLookalikes adds.
 */
#include "WorkbookCells.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace mox::workbook {

std::optional<int> columnOfReference(QStringView reference)
{
    qsizetype at = 0;
    int column = 0;
    // At most four letters are read, and a fifth letter then fails the digit check below. Letters
    // count in base 26 with A as 1: "XFD" gives 24*676 + 6*26 + 4 = 16384, the last allowed, while
    // "XFE" gives 16385 and is rejected.
    while (at < reference.size() && at < 4) {
        const QChar ch = reference[at].toUpper();
        if (ch < u'A' || ch > u'Z')
            break;
        column = column * 26 + (ch.unicode() - u'A' + 1);
        ++at;
    }
    // No letters at all (an empty reference, or one starting with a digit or "$") is malformed, as
    // is a column past XFD.
    if (at == 0 || column > MaxColumns)
        return std::nullopt;
    // The row part: digits only, at least one.
    if (at == reference.size())
        return std::nullopt;
    for (qsizetype i = at; i < reference.size(); ++i) {
        if (!reference[i].isDigit())
            return std::nullopt;
    }
    return column - 1;
}

QString columnName(int column)
{
    QString name;
    // Bijective base 26 with n starting at column + 1, where (n - 1) % 26 picks the last letter.
    // Column 26 gives n = 27, then "A", then n = 1 and another "A", so "AA". Column 25 gives n =
    // 26 and "Z", and the loop stops there.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

NumberShape builtInFormatShape(int numFmtId)
{
    if (numFmtId >= 14 && numFmtId <= 17)
        return NumberShape::Date;
    if ((numFmtId >= 18 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47))
        return NumberShape::DateTime;
    return NumberShape::Plain;
}

NumberShape formatCodeShape(QStringView formatCode)
{
    bool date = false;
    bool time = false;
    // Quoted literals and bracketed sections are skipped whole, as is the character after a
    // backslash, underscore or asterisk. An unclosed quote or bracket ends the scan with whatever
    // was seen so far. "yyyy-mm-dd" gives Date, "h:mm" gives DateTime, and "0.00" gives Plain.
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar ch = formatCode[i];
        if (ch == u'"') {
            const qsizetype close = formatCode.indexOf(u'"', i + 1);
            if (close < 0)
                break;
            i = close;
        } else if (ch == u'[') {
            const qsizetype close = formatCode.indexOf(u']', i + 1);
            if (close < 0)
                break;
            i = close;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i; // an escaped, padding or fill character
        } else {
            switch (ch.toLower().unicode()) {
            case u'd':
            case u'm':
            case u'y':
                date = true;
                break;
            case u'h':
            case u's':
                time = true;
                break;
            default:
                break;
            }
        }
    }
    if (time)
        return NumberShape::DateTime;
    return date ? NumberShape::Date : NumberShape::Plain;
}

std::optional<Cell> dateFromSerial(double serial, bool date1904, NumberShape shape)
{
    // Serial numbers up to 9999-12-31 in each system.
    const double last = date1904 ? 2957003.0 : 2958465.0;
    // The last + 1 bound still admits fractional serials on the last day. Negative, infinite or
    // NaN serials and plain formats give no date, so the caller falls back to a number.
    if (shape == NumberShape::Plain || !std::isfinite(serial) || serial < 0 || serial >= last + 1)
        return std::nullopt;
    qint64 days = static_cast<qint64>(std::floor(serial));
    // The fraction becomes milliseconds, rounded: 0.5 gives 43,200,000, which is noon. A fraction
    // that rounds to a full day moves to midnight of the next day, because a QTime cannot hold
    // 24:00.
    qint64 ms = std::llround((serial - static_cast<double>(days)) * 86400000.0);
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days >= 61) {
        date = QDate(1899, 12, 30).addDays(days);
    } else if (days == 60) {
        // Serial 60 is 29 February 1900, a day the 1900 system counts though
        // it never was; the last real day before it stands in for it.
        date = QDate(1900, 2, 28);
    } else {
        date = QDate(1899, 12, 31).addDays(days);
    }
    if (shape == NumberShape::Date)
        return Cell(date);
    return Cell(QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms))));
}

Cell numberCell(double value)
{
    // Whole numbers up to 2^53 in magnitude convert to qlonglong without loss: 3.0 gives 3, while
    // 2.5, 1e20 and NaN stay double.
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) <= exactLimit)
        return Cell(static_cast<qlonglong>(value));
    return Cell(value);
}

namespace {
// Declared ahead because escapeAt, which comes before its definition, uses it.
int hexValue(QChar ch);

// Whether an escape "_xHHHH_" starts at `at`; its code in `code`.
bool escapeAt(const QString& text, qsizetype at, int& code)
{
    // Needs seven characters from `at`: "_x", four hex digits of either case, and a closing "_".
    // On success, code holds the value of the four digits, 0 to 0xFFFF.
    if (at + 6 >= text.size() || text[at] != u'_' || text[at + 1] != u'x' || text[at + 6] != u'_')
        return false;
    code = 0;
    for (qsizetype k = at + 2; k < at + 6; ++k) {
        const int digit = hexValue(text[k]);
        if (digit < 0)
            return false;
        code = code * 16 + digit;
    }
    return true;
}

int hexValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
} // namespace

QString decodeEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    int code = 0;
    while (i < text.size()) {
        // Each seven-character escape becomes the single UTF-16 unit its digits give, and
        // everything else is copied. "_x005F_x0041_" therefore reads back as "_x0041_", because
        // the first escape consumes the underscore the second one would need.
        if (escapeAt(text, i, code)) {
            out.append(QChar(static_cast<char16_t>(code)));
            i += 7;
        } else {
            out.append(text[i]);
            ++i;
        }
    }
    return out;
}

QString protectEscapeLookalikes(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size() + 7);
    int code = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each position that decodeEscapes would treat as an escape gets "_x005F" inserted before
        // its underscore. "_x0041_" thus becomes "_x005F_x0041_", which decodes back to the
        // original text.
        if (escapeAt(text, i, code))
            out.append(QLatin1String("_x005F"));
        out.append(text[i]);
    }
    return out;
}

QString shownInMessage(const QString& fileText)
{
    constexpr qsizetype MaxShown = 80;
    // Only the first 80 UTF-16 units are kept. Control, line separator, paragraph separator and
    // format characters become "?", so none of them reach the message, and longer text gets "..."
    // appended.
    QString shown = fileText.left(MaxShown);
    for (QChar& ch : shown) {
        if (ch.category() == QChar::Other_Control || ch.category() == QChar::Separator_Line
            || ch.category() == QChar::Separator_Paragraph || ch.category() == QChar::Other_Format)
            ch = u'?';
    }
    if (fileText.size() > MaxShown)
        shown += QStringLiteral("...");
    return shown;
}

} // namespace mox::workbook
