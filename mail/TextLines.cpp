/*
 * Splits text into lines at CR LF, lone CR or lone LF, and rejoins them with CR LF. For example,
 * "a\nb\r" becomes "a\r\nb\r\n", and an empty text stays empty.
 */
#include "TextLines.h"

namespace mox {

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF is consumed as one break, so "a\r\nb" gives two lines, whereas "a\n\rb" gives
        // three with an empty middle line.
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

QString WithCrLf(const QString& text)
{
    QString result = SplitLines(text).join(QStringLiteral("\r\n"));
    const bool endsWithBreak = !text.isEmpty() && (text.back() == u'\n' || text.back() == u'\r');
    if (endsWithBreak)
        result += QStringLiteral("\r\n");
    return result;
}

} // namespace mox
