/*
 * Builds the two forms of each log line: Text makes control characters visible and then escapes
 * the markup form, Markup keeps the pass's own tags in both forms, and StatusLine puts a label
 * before either.
 */
#include "PassLog.h"

namespace mox {

QString VisibleControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Kept as is: the tab and every character from 0x20 up, except DEL and the line-separating
        // U+0085, U+2028 and U+2029.
        if (u == u'\t' || (u >= 0x20 && u != 0x7f && u != 0x85 && u != 0x2028 && u != 0x2029)) {
            out += c;
            continue;
        }
        switch (u) {
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        default:
            // Two hex digits below 0x100 and four above: 0x1b gives "\x1b", 0x85 gives "\x85".
            out += u < 0x100 ? QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'))
                             : QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

LogText LogText::Markup(const QString& markup)
{
    LogText t;
    t.plain_ = markup;
    t.html_ = markup;
    return t;
}

LogText LogText::Text(const QString& text)
{
    LogText t;
    t.plain_ = VisibleControls(text);
    t.html_ = t.plain_.toHtmlEscaped();
    return t;
}

LogText& LogText::operator+=(const LogText& other)
{
    plain_ += other.plain_;
    html_ += other.html_;
    return *this;
}

LogLine StatusLine(const QString& label, const LogText& text)
{
    if (text.plain().trimmed().isEmpty())
        return {QStringLiteral(" "), QStringLiteral(" ")};
    const QString prefix = label + QStringLiteral(": ");
    return {prefix + text.plain(), prefix.toHtmlEscaped() + text.html()};
}

} // namespace mox
