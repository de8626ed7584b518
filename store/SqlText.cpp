/*
 * Scans SQL text while skipping quoted literals, quoted identifiers and both comment forms, and
 * uses that one scanner to turn :NAME markers into '?' slots and to split a script at ';'. The
 * callback receives the index of a code character and returns where scanning resumes, which lets a
 * marker consume a whole name. Quoting helpers double embedded quote marks.
 */
#include "SqlText.h"

namespace mox {

namespace {

// Calls onCode(i) for every character outside literals and comments and
// returns the text unchanged; used by both routines below.
template <typename OnCode>
void scan(const QString& sql, OnCode onCode)
{
    const int n = static_cast<int>(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Literal or quoted identifier; a doubled quote stays inside.
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Steps past the closing quote; an unterminated literal runs to the end, leaving i at
            // n + 1 and ending the loop.
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            // A line comment ends with its newline; without one it runs to the end of the text.
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            i = onCode(i);
        }
    }
}

bool isNameStart(QChar c)
{
    // Only ASCII letters and underscore start a name, so ":1" is not a parameter.
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    // Digits and '$' may follow, so ":A$1" names parameter A$1.
    return isNameStart(c) || c.isDigit() || c == QLatin1Char('$');
}

} // namespace

PositionalSql ToPositionalParameters(const QString& sql)
{
    PositionalSql out;
    // Collect the positions first, then rebuild the text in one pass.
    struct Marker {
        int start;
        int end;
        QString name;
    };
    QList<Marker> markers;
    const int n = static_cast<int>(sql.size());
    scan(sql, [&](int i) {
        // Markers inside literals and comments never reach here, so "':X'" stays text. Example:
        // "SELECT * FROM T WHERE ID = :id" gives "SELECT * FROM T WHERE ID = ?" with parameter ID.
        if (sql.at(i) == QLatin1Char(':') && i + 1 < n && isNameStart(sql.at(i + 1))) {
            int j = i + 1;
            while (j < n && isNamePart(sql.at(j)))
                ++j;
            markers.append({i, j, sql.mid(i + 1, j - i - 1).toUpper()});
            return j;
        }
        // Any other code character, including a lone ':', is passed over unchanged.
        return i + 1;
    });
    int last = 0;
    for (const Marker& m : markers) {
        out.sql += sql.mid(last, m.start - last);
        out.sql += QLatin1Char('?');
        out.parameters.append(m.name);
        last = m.end;
    }
    // Text after the last marker, or the whole text when there is none.
    out.sql += sql.mid(last);
    return out;
}

QStringList SplitStatements(const QString& script)
{
    QStringList out;
    int start = 0;
    scan(script, [&](int i) {
        if (script.at(i) == QLatin1Char(';')) {
            // Statements are trimmed and empty ones dropped, so ";;" or a trailing ';' adds
            // nothing; the ';' itself is not kept.
            const QString statement = script.mid(start, i - start).trimmed();
            if (!statement.isEmpty())
                out.append(statement);
            start = i + 1;
        }
        return i + 1;
    });
    // A last statement without a closing ';' is still returned.
    const QString rest = script.mid(start).trimmed();
    if (!rest.isEmpty())
        out.append(rest);
    return out;
}

QString QuoteIdentifier(const QString& name)
{
    QString inner = name;
    // Doubling an embedded quote keeps it part of the name: a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString QuoteLiteral(const QString& value)
{
    QString inner = value;
    // Same doubling for literals: O'Neil becomes 'O''Neil'.
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

} // namespace mox
