#pragma once
// The lines of a processing pass. Each line exists twice: as the text the
// log file keeps (bold tags as the pass writes them), and as markup for the
// log view, in which text that came from mail or from a server is escaped so
// that it can never add markup of its own.
#include <QList>
#include <QString>

namespace mox {

// Text for one log line, built from pieces the pass writes itself (markup,
// kept as is) and pieces it only passes on (subjects, addresses, error and
// progress texts: escaped in the view).
class LogText {
public:
    LogText() = default;
    // Shorthand for a whole text of the pass's own words.
    LogText(const char* own) : LogText(Markup(QString::fromUtf8(own))) {}

    static LogText Markup(const QString& markup);
    // Control characters become visible escapes (VisibleControls): one mail
    // can never add a line of its own to the log.
    static LogText Text(const QString& text);

    LogText& operator+=(const LogText& other);
    friend LogText operator+(LogText left, const LogText& right) { return left += right; }

    const QString& plain() const { return plain_; }
    const QString& html() const { return html_; }

private:
    QString plain_;
    QString html_;
};

// Line breaks and other control characters as escapes: "\r", "\n",
// "\x07", "\u2028". Tabs stay.
QString VisibleControls(const QString& text);

struct LogLine {
    QString text; // as the log file holds it
    QString html; // as the log view shows it
};

// One status line: label, ": ", text; a text that is blank after trimming
// gives a line of one blank and no label.
LogLine StatusLine(const QString& label, const LogText& text);

} // namespace mox
