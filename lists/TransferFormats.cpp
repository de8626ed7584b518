/*
 * Turns cells into text for delimited and HTML files and reads text back into dates, times,
 * date-times, Booleans and numbers, using fixed formats instead of the machine's locale. The
 * writers and readers are paired: cellText writes dates, times and numbers in shapes that
 * parseDate, parseTime, parseDateTime and parseNumber accept again. parseDateTime is built from
 * parseDate and parseTime. isAddressForm is a separate shape check on e-mail addresses.
 */
#include "TransferFormats.h"

#include <QLocale>
#include <QRegularExpression>

namespace mox {

namespace {

QString dateText(const QDate& date)
{
    // Day and month take a single digit when below 10, and this shape is the one parseDate's
    // d/m/yyyy pattern reads back.
    return date.toString(QStringLiteral("d/M/yyyy"));
}

QString numberText(double value)
{
    // The shortest form gives the fewest digits that still read back as the same double, so 0.1
    // becomes "0.1" and not a long tail of digits. With 'g' a very large or small value takes an
    // exponent such as "1e+21", which parseNumber accepts.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString cellText(const Cell& cell)
{
    // An empty cell gives empty text before its type is looked at.
    if (cell.isNull())
        return QString();
    switch (cell.typeId()) {
    case QMetaType::Bool:
        return cell.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(cell.toDouble());
    case QMetaType::QDate:
        return dateText(cell.toDate());
    case QMetaType::QDateTime: {
        const QDateTime at = cell.toDateTime();
        // The time follows a single blank and its hour is not padded, so parseDateTime splits at
        // that blank and reads it back.
        return dateText(at.date()) + at.time().toString(QStringLiteral(" H:mm:ss"));
    }
    case QMetaType::QTime:
        return cell.toTime().toString(QStringLiteral("H:mm:ss"));
    default:
        // Strings, integers and any other type fall back to QVariant's own text.
        return cell.toString();
    }
}

std::optional<QDate> parseDate(const QString& text)
{
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QString t = text.trimmed();
    QDate date;
    // The d/m/yyyy captures come as day, month, year, and QDate takes them as year, month, day.
    // When neither pattern matches, date stays default-constructed and invalid, and a date that
    // does not exist is invalid too, so both cases reach nullopt.
    if (const auto m = dmy.match(t); m.hasMatch())
        date = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    else if (const auto m = iso.match(t); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> parseTime(const QString& text)
{
    static const QRegularExpression hms(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const auto m = hms.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // A missing seconds group captures as empty text, and its toInt is 0, so "9:05" gives 9:05:00.
    // An hour such as 25 passes the pattern but yields an invalid time.
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QDateTime> parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    // The first blank splits date from time. Failing that, a "T" is taken only at index 10, where
    // a yyyy-mm-dd date ends. A date with no time at all becomes midnight.
    qsizetype split = t.indexOf(QLatin1Char(' '));
    if (split < 0 && t.size() > 10 && t.at(10) == QLatin1Char('T'))
        split = 10;
    const auto date = parseDate(split < 0 ? t : t.left(split));
    if (!date)
        return std::nullopt;
    if (split < 0)
        return QDateTime(*date, QTime(0, 0));
    const auto time = parseTime(t.mid(split + 1));
    if (!time)
        return std::nullopt;
    return QDateTime(*date, *time);
}

std::optional<bool> parseBoolean(const QString& text)
{
    const QString t = text.trimmed();
    // "1" and "0" must match exactly after trimming. Any other text, "yes" included, is nullopt.
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<QString> parseNumber(const QString& text)
{
    // Thousands groups must be whole ("1,234,567") so that a decimal comma
    // ("12,5") is refused instead of being read as 125.
    static const QRegularExpression number(QStringLiteral(
        "^([+-]?)\\$?(\\d{1,3}(?:,\\d{3})+|\\d+)?(?:\\.(\\d+))?(?:[eE]([+-]?\\d{1,3}))?$"));
    const auto m = number.match(text.trimmed());
    // Every group of the pattern is optional, so "", "$" or "-" match it. A number needs integer
    // or fraction digits.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    // A "+" sign is dropped, and a missing integer part becomes "0". For example, "-$1,234.5e2"
    // gives "-1234.5E2", and ".5" gives "0.5".
    QString plain = m.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString();
    plain += m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2).remove(QLatin1Char(','));
    if (!m.captured(3).isEmpty())
        plain += QLatin1Char('.') + m.captured(3);
    if (!m.captured(4).isEmpty())
        plain += QLatin1Char('E') + m.captured(4);
    return plain;
}

bool isAddressForm(const QString& address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // at <= 0 refuses both an address without "@" (-1) and one that starts with it.
    if (at <= 0 || address.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return false;
    for (QChar c : address)
        if (c.isSpace() || c.unicode() < 32 || c.unicode() == 127)
            return false;
    const QString domain = address.mid(at + 1);
    return domain.contains(QLatin1Char('.')) && !domain.startsWith(QLatin1Char('.')) &&
           !domain.endsWith(QLatin1Char('.'));
}

} // namespace mox
