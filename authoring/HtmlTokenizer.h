#pragma once
// A tolerant reader of real-world HTML (mail templates, pasted pages): it
// splits the markup into text, start tags and end tags the way a browser
// does, and never fails. Comments, document-type lines and processing
// instructions are skipped; the content of script, style, title and
// textarea is one text token up to its own end tag, and tag names are
// given in lower case.
#include <QList>
#include <QString>

namespace mox {

struct HtmlAttribute {
    QString name;  // lower case
    QString value; // character references decoded
};

struct HtmlToken {
    enum class Kind { Text, StartTag, EndTag };
    Kind kind = Kind::Text;
    QString name;                    // tags: lower case
    QString text;                    // text: character references decoded (not in script or style)
    QList<HtmlAttribute> attributes; // start tags
    bool selfClosing = false;        // start tags written "<name/>"

    // The value of the first attribute of this name (lower case); null when
    // there is none.
    QString attribute(const QString& name) const;
    bool hasAttribute(const QString& name) const;
};

class HtmlTokenizer {
public:
    explicit HtmlTokenizer(QString html);

    // The next token; false at the end of the markup.
    bool next(HtmlToken& token);

private:
    bool readMarkup(HtmlToken& token);
    void readText(HtmlToken& token);
    void readRawText(HtmlToken& token);
    void readTag(HtmlToken& token, bool endTag);
    void readAttributes(HtmlToken& token);
    void skipComment();
    void skipPast(QChar c);
    bool startsMarkup(qsizetype at) const;

    QString html_;
    qsizetype at_ = 0;
    // Set after a start tag whose content is raw text up to "</" + this name.
    QString rawTextEnd_;
};

} // namespace mox
