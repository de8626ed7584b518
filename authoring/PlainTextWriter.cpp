/*
 * Builds the output lazily. Requested line breaks, blanks, item prefixes and link starts are only
 * recorded, and startContent writes them just before the next visible character. So a break that
 * no text follows never appears, and a link's start lands on its first real character. result()
 * then trims blanks at line ends and collapses blank lines, giving the final text.
 */
#include "PlainTextWriter.h"

#include <QStringList>

namespace mox {

namespace {

// The no-break space is included, so "&nbsp;" collapses like a blank in text(); preformatted()
// turns it into a plain blank.
bool isCollapsibleSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == 0xA0;
}

// Characters that show nothing: soft hyphens, zero-width spaces and joiners
// that are not part of emoji, byte-order marks, the grapheme joiner that
// preheader padding is made of, and control characters.
bool isInvisible(QChar c)
{
    const char16_t u = c.unicode();
    // Line ends and tabs are not counted as invisible, so preformatted text keeps them. In text()
    // they are caught as collapsible before this check runs.
    if (u < 0x20)
        return u != '\n' && u != '\t';
    return u == 0x7F || u == 0xAD || u == 0x034F || u == 0x200B || u == 0x200C || u == 0x2060 || u == 0xFEFF;
}

// At most two are counted, since no break request asks for more. For example, "abc\n" with two
// breaks pending gets one more line end, giving "abc\n\n".
int trailingLineEnds(const QString& s)
{
    int n = 0;
    for (qsizetype i = s.size() - 1; i >= 0 && s[i] == QLatin1Char('\n') && n < 2; --i)
        ++n;
    return n;
}

} // namespace

void PlainTextWriter::startContent()
{
    if (pendingBreaks_ > 0) {
        // Breaks asked for before any output are dropped, so the text never starts with blank
        // lines. A pending blank is dropped as well, because a new line has no leading blank.
        if (!out_.isEmpty())
            for (int n = trailingLineEnds(out_); n < pendingBreaks_; ++n)
                out_.append(QLatin1Char('\n'));
        pendingBreaks_ = 0;
        pendingSpace_ = false;
    }
    if (!pendingPrefix_.isEmpty()) {
        // A prefix always begins its own line, even when no break was asked for.
        if (!out_.isEmpty() && !out_.endsWith(QLatin1Char('\n')))
            out_.append(QLatin1Char('\n'));
        out_.append(pendingPrefix_);
        pendingPrefix_.clear();
        pendingSpace_ = false;
    }
    if (pendingSpace_) {
        if (!out_.isEmpty() && !out_.endsWith(QLatin1Char('\n')) && !out_.endsWith(QLatin1Char(' ')))
            out_.append(QLatin1Char(' '));
        pendingSpace_ = false;
    }
    // The link start is taken after the breaks, blank and prefix are written, so the link text
    // holds none of them.
    if (awaitingLinkStart_) {
        linkStart_ = out_.size();
        awaitingLinkStart_ = false;
    }
}

void PlainTextWriter::text(QStringView text)
{
    // Any run of collapsible characters between two visible ones becomes at most one blank.
    // Invisible characters do not end such a run.
    for (const QChar c : text) {
        if (isCollapsibleSpace(c)) {
            pendingSpace_ = true;
            continue;
        }
        if (isInvisible(c))
            continue;
        startContent();
        out_.append(c);
    }
}

void PlainTextWriter::preformatted(QStringView text)
{
    for (const QChar c : text) {
        // Dropping '\r' turns CRLF line ends into single line ends.
        if (c == QLatin1Char('\r'))
            continue;
        if (c != QLatin1Char('\n') && c != QLatin1Char('\t') && isInvisible(c))
            continue;
        startContent();
        out_.append(c == QChar(0xA0) ? QChar(QLatin1Char(' ')) : c);
    }
}

void PlainTextWriter::breakLines(int lines)
{
    // The larger request wins, so a Block's single break inside a Paragraph's blank line still
    // gives the blank line.
    pendingBreaks_ = std::max(pendingBreaks_, lines);
    pendingSpace_ = false;
}

void PlainTextWriter::lineBreak()
{
    // A break before an item's first text would only part the item from
    // its marker.
    if (!pendingPrefix_.isEmpty())
        return;
    pendingSpace_ = false;
    // startContent would fix the link start before the line end. Holding the flag back keeps the
    // start waiting for the link's first real character, so a br at the start of a link is not
    // counted as its text.
    const bool awaiting = awaitingLinkStart_;
    awaitingLinkStart_ = false;
    startContent();
    awaitingLinkStart_ = awaiting;
    // The line end is written at once, so two br tags in a row leave an empty line.
    out_.append(QLatin1Char('\n'));
}

void PlainTextWriter::linePrefix(const QString& prefix)
{
    // A prefix that no text used is replaced here, which is how an empty item's marker disappears.
    pendingPrefix_ = prefix;
    pendingSpace_ = false;
}

void PlainTextWriter::beginLink()
{
    awaitingLinkStart_ = true;
    linkStart_ = -1;
}

PlainTextWriter::LinkText PlainTextWriter::endLink()
{
    LinkText link;
    // If the link start is still being awaited, nothing was written inside the link, and start
    // stays -1.
    if (!awaitingLinkStart_ && linkStart_ >= 0 && linkStart_ <= out_.size()) {
        link.start = linkStart_;
        link.text = out_.mid(linkStart_);
    }
    awaitingLinkStart_ = false;
    linkStart_ = -1;
    return link;
}

void PlainTextWriter::replaceFrom(qsizetype start, const QString& replacement)
{
    out_.truncate(start);
    out_.append(replacement);
}

// Pending breaks are not written yet, so the addition stays on the same line as the link text.
void PlainTextWriter::appendToLastText(const QString& addition)
{
    out_.append(addition);
}

// Blanks and tabs at line ends are trimmed. Empty lines at the start are dropped, and any run of
// empty lines becomes one. Empty lines at the end vanish, because a blank line is added only
// before the next line that has text.
QString PlainTextWriter::result() const
{
    QStringList lines;
    bool blankPending = false;
    for (QStringView line : QStringView(out_).split(QLatin1Char('\n'))) {
        qsizetype end = line.size();
        while (end > 0 && (line[end - 1] == QLatin1Char(' ') || line[end - 1] == QLatin1Char('\t')))
            --end;
        line = line.left(end);
        if (line.isEmpty()) {
            blankPending = !lines.isEmpty();
            continue;
        }
        if (blankPending)
            lines.append(QString());
        blankPending = false;
        lines.append(line.toString());
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace mox
