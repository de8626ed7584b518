/*
 * Turns HTML into the plain text a reader would see. Converter reads the tokens from HtmlTokenizer
 * in order and keeps a stack of the open elements. Each start tag first closes what it implies and
 * then is pushed. Each end tag pops down to its match. Whether a pushed element is shown is
 * inherited from its parent. Each element's role decides the line breaks, list prefixes and link
 * handling it asks of a PlainTextWriter, which collapses the blanks and builds the final text. A
 * fresh Converter is made for each call, and any elements still open at the end are closed the
 * same way.
 */
#include "PlainTextFromHtml.h"

#include "HtmlTokenizer.h"
#include "PlainTextWriter.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>

namespace mox {

namespace {

// Deeper nesting than this is not tracked (only hostile markup has it); it
// keeps every tag's work bounded.
constexpr int MaxOpenElements = 256;

// A shown Paragraph or Preformatted element asks for a blank line on opening and on closing, and a
// Block or ListItem for one line break. A List asks for a blank line at the top level and one line
// break when nested. Head and Dropped elements are never shown, so all their content is skipped.
enum class Role {
    Inline,
    Paragraph, // a blank line before and after
    Block,     // a line break before and after
    List,
    ListItem,
    Link,
    Preformatted,
    Head,
    Dropped, // content never shown: script, style, title, template
};

// These elements have no end tag, so onStartTag never pushes them. Of the elements here that are
// not handled earlier, only "hr" has a Paragraph role, and it writes its blank line at once.
const QSet<QString>& voidElements()
{
    static const QSet<QString> names{
        QStringLiteral("area"),  QStringLiteral("base"),   QStringLiteral("br"),    QStringLiteral("col"),
        QStringLiteral("embed"), QStringLiteral("hr"),     QStringLiteral("img"),   QStringLiteral("input"),
        QStringLiteral("link"),  QStringLiteral("meta"),   QStringLiteral("param"), QStringLiteral("source"),
        QStringLiteral("track"), QStringLiteral("wbr"),    QStringLiteral("basefont"), QStringLiteral("frame")};
    return names;
}

// What may stand in a document's head; anything else starts the body.
const QSet<QString>& headElements()
{
    // While a head element is open, any start tag not named here closes the head and everything
    // inside it.
    static const QSet<QString> names{QStringLiteral("title"), QStringLiteral("meta"),  QStringLiteral("link"),
                                     QStringLiteral("style"), QStringLiteral("script"), QStringLiteral("base"),
                                     QStringLiteral("noscript"), QStringLiteral("template")};
    return names;
}

// Names are compared exactly as given. Any name not listed, such as "span" or "b", is Inline and
// adds only its text.
Role roleOf(const QString& name)
{
    static const QSet<QString> paragraphs{QStringLiteral("p"),  QStringLiteral("h1"), QStringLiteral("h2"),
                                          QStringLiteral("h3"), QStringLiteral("h4"), QStringLiteral("h5"),
                                          QStringLiteral("h6"), QStringLiteral("blockquote"), QStringLiteral("dl"),
                                          QStringLiteral("hr")};
    static const QSet<QString> blocks{
        QStringLiteral("div"),     QStringLiteral("section"), QStringLiteral("article"), QStringLiteral("header"),
        QStringLiteral("footer"),  QStringLiteral("nav"),     QStringLiteral("main"),    QStringLiteral("aside"),
        QStringLiteral("center"),  QStringLiteral("address"), QStringLiteral("form"),    QStringLiteral("figure"),
        QStringLiteral("figcaption"), QStringLiteral("dt"),   QStringLiteral("dd"),      QStringLiteral("table"),
        QStringLiteral("caption"), QStringLiteral("thead"),   QStringLiteral("tbody"),   QStringLiteral("tfoot"),
        QStringLiteral("tr"),      QStringLiteral("td"),      QStringLiteral("th"),      QStringLiteral("fieldset"),
        QStringLiteral("details"), QStringLiteral("summary"), QStringLiteral("body"),    QStringLiteral("html")};
    static const QSet<QString> dropped{QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("title"),
                                       QStringLiteral("template")};
    if (paragraphs.contains(name))
        return Role::Paragraph;
    if (blocks.contains(name))
        return Role::Block;
    if (name == QLatin1String("ul") || name == QLatin1String("ol") || name == QLatin1String("menu"))
        return Role::List;
    if (name == QLatin1String("li"))
        return Role::ListItem;
    if (name == QLatin1String("a"))
        return Role::Link;
    if (name == QLatin1String("pre"))
        return Role::Preformatted;
    if (name == QLatin1String("head"))
        return Role::Head;
    if (dropped.contains(name))
        return Role::Dropped;
    return Role::Inline;
}

// Hidden by its own markup: the hidden attribute, or an inline style that
// hides it (the usual way of hiding a preheader).
bool isHidden(const HtmlToken& tag)
{
    // The style is lowercased and stripped of all whitespace first, so "Display: NONE" is caught
    // as "display:none".
    if (tag.hasAttribute(QStringLiteral("hidden")))
        return true;
    QString style;
    for (const QChar c : tag.attribute(QStringLiteral("style")))
        if (!c.isSpace())
            style.append(c.toLower());
    return style.contains(QLatin1String("display:none")) || style.contains(QLatin1String("visibility:hidden"))
           || style.contains(QLatin1String("mso-hide:all"));
}

// A placeholder typed in the visual editor is stored escaped ("&lt;*Your
// Company Name&gt;", "&lt;FIRSTNAME&gt;"); the plain merge knows only the
// bracket forms, so the decoded text gets those instead: the fixed ones
// ("<*" words ">") and list columns written in capitals as the editor
// lists them.
QString withBracketPlaceholders(const QString& text)
{
    // Without a '<' no bracket placeholder can be present.
    if (!text.contains(QLatin1Char('<')))
        return text;
    // Matches "<*" plus a letter and up to 40 letters, digits or blanks, or a capital letter
    // followed by up to 62 capitals, digits, '_' or '$'. So "<*Your Company Name>" becomes "[*Your
    // Company Name]" and "<FIRSTNAME>" becomes "[FIRSTNAME]", while "<FirstName>" stays as it is.
    static const QRegularExpression escaped(
        QStringLiteral("<(\\*[A-Za-z][A-Za-z0-9 ]{0,40}|[A-Z][A-Z0-9_$]{0,62})>"));
    QString result = text;
    result.replace(escaped, QStringLiteral("[\\1]"));
    return result;
}

// Only web, mail and telephone addresses are worth keeping in the text;
// "#top" and "javascript:" lead nowhere for a reader.
QString linkAddress(const QString& href)
{
    // Line ends and tabs are removed, so an href wrapped over lines in the source still gives one
    // address. Placeholders in it get their bracket form as well.
    QString url = withBracketPlaceholders(href.trimmed());
    url.remove(QLatin1Char('\n'));
    url.remove(QLatin1Char('\r'));
    url.remove(QLatin1Char('\t'));
    // An empty result tells closeLink to add nothing after the link's text.
    if (url.isEmpty() || url.startsWith(QLatin1Char('#'))
        || url.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive))
        return QString();
    return url;
}

// One entry on the converter's stack. The field shown is inherited from the parent and can only
// turn false further down. itemPrefix increments nextNumber in place for each item of an ordered
// list.
struct OpenElement {
    QString name;
    Role role = Role::Inline;
    bool shown = true; // false inside anything hidden or dropped
    // lists
    bool ordered = false;
    int nextNumber = 1;
    // links
    QString address;
};

class Converter {
public:
    // Every token kind updates both the stack and the writer, so tokens must be handled in
    // document order.
    QString convert(const QString& html)
    {
        HtmlTokenizer tokens(html);
        HtmlToken token;
        while (tokens.next(token)) {
            switch (token.kind) {
            case HtmlToken::Kind::Text:
                onText(token.text);
                break;
            case HtmlToken::Kind::StartTag:
                onStartTag(token);
                break;
            case HtmlToken::Kind::EndTag:
                onEndTag(token.name);
                break;
            }
        }
        // Elements the markup never closed still get their closing breaks and link addresses.
        while (!open_.isEmpty())
            closeTop();
        return out_.result();
    }

private:
    // An empty stack is the visible top level.
    bool shown() const { return open_.isEmpty() || open_.last().shown; }

    // The search runs from the innermost element outwards. Meeting a name in stopAt ends it with
    // -1, so an "li" search that stops at "ul" never reaches an item of an enclosing list.
    int indexOf(const QString& name, const QSet<QString>& stopAt = {}) const
    {
        for (qsizetype i = open_.size() - 1; i >= 0; --i) {
            if (open_[i].name == name)
                return int(i);
            if (stopAt.contains(open_[i].name))
                return -1;
        }
        return -1;
    }

    int indexOfRole(Role role) const
    {
        for (qsizetype i = open_.size() - 1; i >= 0; --i)
            if (open_[i].role == role)
                return int(i);
        return -1;
    }

    // The element at index is closed too, since popping goes on until only the elements below it
    // remain. Callers pass an index they have found.
    void closeDownTo(int index)
    {
        while (open_.size() > index)
            closeTop();
    }

    void onText(const QString& text)
    {
        // Text in the head outside its title and styles starts the body.
        if (!open_.isEmpty() && open_.last().role == Role::Head && !text.trimmed().isEmpty())
            closeDownTo(indexOfRole(Role::Head));
        if (!shown())
            return;
        const QString bracketed = withBracketPlaceholders(text);
        // Any enclosing pre counts, not only the innermost element, so inline markup inside a pre
        // keeps its layout.
        if (indexOfRole(Role::Preformatted) >= 0) {
            QStringView view(bracketed);
            // The single line end right after an opening pre is dropped. Every token clears the
            // flag, so only text straight after the tag can lose it.
            if (skipNewlineAfterPre_ && view.startsWith(QLatin1Char('\n')))
                view = view.mid(1);
            out_.preformatted(view);
        } else {
            out_.text(bracketed);
        }
        skipNewlineAfterPre_ = false;
    }

    void onStartTag(const HtmlToken& tag)
    {
        skipNewlineAfterPre_ = false;
        const QString& name = tag.name;
        // This runs before closeImplied, so a body tag such as "p" first leaves the head and then
        // closes what it implies.
        const int head = indexOfRole(Role::Head);
        if (head >= 0 && !headElements().contains(name))
            closeDownTo(head);
        closeImplied(name);

        // A br is never pushed, so it needs no end tag.
        if (name == QLatin1String("br")) {
            if (shown())
                out_.lineBreak();
            return;
        }
        // The alt text is padded with blanks so it does not run into the words around it, and the
        // writer collapses them. A picture outside a link adds nothing. A link holding only a
        // picture without alt text therefore has empty text, and closeLink writes its address
        // alone.
        if (name == QLatin1String("img")) {
            // A picture stands for its link's text (a button, a logo).
            if (shown() && indexOfRole(Role::Link) >= 0)
                out_.text(QStringLiteral(" ") + withBracketPlaceholders(tag.attribute(QStringLiteral("alt")))
                          + QStringLiteral(" "));
            return;
        }
        const Role role = roleOf(name);
        // A void element that is neither a paragraph nor a block, such as "input", is skipped
        // entirely.
        if (voidElements().contains(name)) {
            if (shown() && (role == Role::Paragraph || role == Role::Block))
                out_.breakLines(role == Role::Paragraph ? 2 : 1);
            return;
        }
        // Past this depth start tags are not pushed, so their content becomes part of the
        // innermost tracked element.
        if (open_.size() >= MaxOpenElements)
            return;

        OpenElement element;
        element.name = name;
        element.role = role;
        // Because shown() reads the parent, one hidden or dropped element hides every descendant.
        // opening() runs only for shown elements, so hidden ones ask for no breaks.
        element.shown = shown() && role != Role::Head && role != Role::Dropped && !isHidden(tag);
        if (element.shown)
            opening(element, tag);
        open_.append(std::move(element));
    }

    // Browsers close some elements when another starts: a paragraph at the
    // next block, a list item at the next item, a cell at the next cell or
    // row, a link at the next link.
    void closeImplied(const QString& name)
    {
        static const QSet<QString> listScope{QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("menu"),
                                             QStringLiteral("table")};
        static const QSet<QString> rowScope{QStringLiteral("table"), QStringLiteral("thead"),
                                            QStringLiteral("tbody"), QStringLiteral("tfoot")};
        static const QSet<QString> cellScope{QStringLiteral("tr"), QStringLiteral("table")};
        static const QSet<QString> paragraphScope{QStringLiteral("td"), QStringLiteral("th"), QStringLiteral("li"),
                                                  QStringLiteral("table"), QStringLiteral("blockquote")};
        const Role role = roleOf(name);
        // An open p is closed only when no cell, list item, table or blockquote lies between it
        // and the top of the stack.
        if (role == Role::Paragraph || role == Role::Block || role == Role::List || role == Role::Preformatted) {
            const int p = indexOf(QStringLiteral("p"), paragraphScope);
            if (p >= 0)
                closeDownTo(p);
        }
        int found = -1;
        if (name == QLatin1String("li"))
            found = indexOf(QStringLiteral("li"), listScope);
        else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            // An open td is looked for first and a th only when no td is found. Either search
            // stops at the enclosing row or table.
            found = indexOf(QStringLiteral("td"), cellScope);
            if (found < 0)
                found = indexOf(QStringLiteral("th"), cellScope);
        } else if (name == QLatin1String("tr"))
            found = indexOf(QStringLiteral("tr"), rowScope);
        else if (name == QLatin1String("a"))
            found = indexOf(QStringLiteral("a"));
        if (found >= 0)
            closeDownTo(found);
    }

    void opening(OpenElement& element, const HtmlToken& tag)
    {
        switch (element.role) {
        case Role::Paragraph:
            out_.breakLines(2);
            break;
        case Role::Block:
            out_.breakLines(1);
            break;
        case Role::List: {
            // The new list is not pushed yet, so this finds only enclosing lists.
            const bool nested = indexOfRole(Role::List) >= 0;
            out_.breakLines(nested ? 1 : 2);
            element.ordered = element.name == QLatin1String("ol");
            bool numbered = false;
            // For example, start="3" numbers the items "3.", "4.", and so on. A missing or
            // non-numeric value falls back to 1.
            const int start = tag.attribute(QStringLiteral("start")).trimmed().toInt(&numbered);
            element.nextNumber = numbered ? start : 1;
            break;
        }
        case Role::ListItem:
            out_.breakLines(1);
            out_.linePrefix(itemPrefix());
            break;
        case Role::Link:
            element.address = linkAddress(tag.attribute(QStringLiteral("href")));
            out_.beginLink();
            break;
        case Role::Preformatted:
            out_.breakLines(2);
            skipNewlineAfterPre_ = true;
            break;
        case Role::Inline:
        case Role::Head:
        case Role::Dropped:
            break;
        }
    }

    // "- " or "3. ", indented two blanks for every enclosing list.
    QString itemPrefix()
    {
        int depth = 0;
        OpenElement* list = nullptr;
        for (qsizetype i = open_.size() - 1; i >= 0; --i) {
            if (open_[i].role != Role::List)
                continue;
            if (!list)
                list = &open_[i];
            ++depth;
        }
        const QString indent(std::max(depth - 1, 0) * 2, QLatin1Char(' '));
        if (list && list->ordered)
            return indent + QString::number(list->nextNumber++) + QStringLiteral(". ");
        return indent + QStringLiteral("- ");
    }

    void onEndTag(const QString& name)
    {
        skipNewlineAfterPre_ = false;
        // A br written as an end tag still breaks the line, as in browsers.
        if (name == QLatin1String("br")) { // "</br>" reads as "<br>"
            if (shown())
                out_.lineBreak();
            return;
        }
        // An end tag with no open element of its name is ignored, except for a lone "</p>".
        const int found = indexOf(name);
        if (found >= 0) {
            closeDownTo(found);
        } else if (name == QLatin1String("p") && shown()) {
            out_.breakLines(2); // a lone "</p>" is an empty paragraph
        }
    }

    void closeTop()
    {
        // The element is popped before the List case asks about lists, so the closing break
        // depends only on the lists around it. A hidden element writes nothing when it closes.
        const OpenElement element = open_.takeLast();
        if (!element.shown)
            return;
        switch (element.role) {
        case Role::Paragraph:
        case Role::Preformatted:
            out_.breakLines(2);
            break;
        case Role::Block:
        case Role::ListItem:
            out_.breakLines(1);
            break;
        case Role::List:
            out_.breakLines(indexOfRole(Role::List) >= 0 ? 1 : 2);
            break;
        case Role::Link:
            closeLink(element.address);
            break;
        case Role::Inline:
        case Role::Head:
        case Role::Dropped:
            break;
        }
    }

    // "text (address)"; the address alone when it is the text, or when
    // there is no text (a picture without words).
    void closeLink(const QString& address)
    {
        const PlainTextWriter::LinkText link = out_.endLink();
        if (address.isEmpty())
            return;
        const QString text = link.text.simplified();
        // A start of -1 means nothing visible was written inside the link, so the address alone
        // follows after a blank.
        if (link.start < 0 || text.isEmpty()) {
            out_.text(QStringLiteral(" ") + address);
            return;
        }
        if (text == address) {
            // The written text is replaced by the address itself, so it appears exactly once.
            out_.replaceFrom(link.start, address);
            return;
        }
        // A mail link whose text is its address already shows it.
        if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) && text == address.mid(7))
            return;
        // The address is appended straight after the link text, before any break that is still
        // pending.
        out_.appendToLastText(QStringLiteral(" (") + address + QStringLiteral(")"));
    }

    // The stack of open elements, innermost last. Every handler reads its top to find the current
    // visibility.
    QList<OpenElement> open_;
    PlainTextWriter out_;
    bool skipNewlineAfterPre_ = false;
};

} // namespace

// Each call uses a new Converter, so no stack or output is carried over from an earlier call.
QString plainTextFromHtml(const QString& html)
{
    return Converter().convert(html);
}

} // namespace mox
