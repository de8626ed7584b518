#include "PassLog.h"

namespace mox {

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
    t.plain_ = text;
    t.html_ = text.toHtmlEscaped();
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
