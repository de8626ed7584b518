#pragma once
// Builds plain text the way a browser lays out HTML text: runs of blanks
// collapse into one, blanks at the start and end of a line vanish, and
// block boundaries ask for a line break or a blank line that is written
// only once more text follows. The result has no blanks at line ends, no
// blank line at either end and never two blank lines in a row.
#include <QString>
#include <QStringView>

namespace mox {

class PlainTextWriter {
public:
    // Text whose blanks (and line ends, and no-break spaces) collapse.
    void text(QStringView text);
    // Text written as it is, line ends included (preformatted blocks).
    void preformatted(QStringView text);
    // The next text starts on a new line (1) or after a blank line (2).
    void breakLines(int lines);
    // A line end here, even on an empty line (<br>).
    void lineBreak();
    // Written before the next text, at the start of its line ("- ", "1. ");
    // dropped when no text follows before the next prefix.
    void linePrefix(const QString& prefix);

    // A link's text: where it starts is known when its first character is
    // written.
    void beginLink();
    struct LinkText {
        qsizetype start = -1; // -1: nothing was written
        QString text;
    };
    LinkText endLink();
    // Puts replacement in place of everything written from start on.
    void replaceFrom(qsizetype start, const QString& replacement);
    // Appended right after the last text written, before any pending line
    // break.
    void appendToLastText(const QString& addition);

    QString result() const;

private:
    void startContent();

    QString out_;
    int pendingBreaks_ = 0;
    bool pendingSpace_ = false;
    QString pendingPrefix_;
    bool awaitingLinkStart_ = false;
    qsizetype linkStart_ = -1;
};

} // namespace mox
