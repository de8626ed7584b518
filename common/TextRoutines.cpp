#include "TextRoutines.h"

namespace mox {

namespace {

const QChar PathSeparator = u'/';

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 32;
}

// Index of the last character that is not blank, or -1 when there is none.
qsizetype LastNonBlankIndex(const QString& text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (!IsBlankOrControl(text.at(i)))
            return i;
    return -1;
}

QChar AsciiUpper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - u'a' + u'A')) : c;
}

QChar AsciiLower(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u - u'A' + u'a')) : c;
}

} // namespace

QString AdjustTrailingBackslash(const QString& text, int mode)
{
    // The last non-blank character decides, wherever it stands; leading
    // blanks must not shift the position looked at.
    const qsizetype last = LastNonBlankIndex(text);
    if (last < 0)
        return text;
    const bool endsInSeparator = text.at(last) == PathSeparator;
    switch (mode) {
    case AddTrailingSeparator:
        return endsInSeparator ? text : text + PathSeparator;
    case RemoveTrailingSeparator:
        return endsInSeparator ? text.left(last) : text;
    default:
        return text;
    }
}

QString ProperCase(const QString& text)
{
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const bool startsWord = i == 0 || IsBlankOrControl(text.at(i - 1));
        result[i] = startsWord ? AsciiUpper(text.at(i)) : AsciiLower(text.at(i));
    }
    return result;
}

QString CopyText(const QString& text, qsizetype start, qsizetype count)
{
    if (count <= 0)
        return {};
    const qsizetype from = start < 1 ? 0 : start - 1;
    if (from >= text.size())
        return {};
    return text.mid(from, qMin(count, text.size() - from));
}

} // namespace mox
