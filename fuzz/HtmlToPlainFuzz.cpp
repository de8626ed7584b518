// The plain text made from an HTML body. Input: the HTML, as UTF-8. The
// HTML comes from imported templates and pasted pages, so anything goes.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "PlainTextFromHtml.h"

#include <QList>

namespace mox::fuzz {

namespace {

bool isPlainAscii(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0x7E || (u < 0x20 && u != '\n' && u != '\t' && u != ' '))
            return false;
    }
    return true;
}

} // namespace

void fuzzHtmlToPlain(const uint8_t* data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString plain = plainTextFromHtml(html);

    fuzzCheck(!plain.contains(QLatin1String("\n\n\n")), "never two blank lines in a row");
    fuzzCheck(!plain.startsWith(QLatin1Char('\n')), "no blank line at the start");
    for (QStringView line : QStringView(plain).split(QLatin1Char('\n')))
        fuzzCheck(line.isEmpty() || (line.back() != QLatin1Char(' ') && line.back() != QLatin1Char('\t')),
                  "no blank at the end of a line");
    // Text without markup or references only has its blanks collapsed.
    if (!html.contains(QLatin1Char('<')) && !html.contains(QLatin1Char('&')) && isPlainAscii(html))
        fuzzCheck(plain == html.simplified(), "text without markup keeps its words");
}

} // namespace mox::fuzz
