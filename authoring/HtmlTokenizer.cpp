/*
 * Splits HTML into text, start-tag and end-tag tokens in one forward pass over html_, with at_ as
 * the cursor. next() decides what follows the cursor: raw text after a script, style, title or
 * textarea start tag, markup when "<" is followed by a letter, "/", "!" or "?", and plain text
 * otherwise. readTag and readAttributes move at_ through a tag and set it to one past the end of
 * the input when the tag is cut off. That both drops the tag and ends the loop in next(). A
 * raw-text start tag stores its name in rawTextEnd_, so the following call reads everything up to
 * the matching end tag as one text token.
 */
#include "HtmlTokenizer.h"

#include "HtmlEntities.h"

namespace mox {

namespace {

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isHtmlSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f';
}

bool endsTagName(QChar c)
{
    return isHtmlSpace(c) || c == QLatin1Char('/') || c == QLatin1Char('>');
}

// Elements whose content is text up to their own end tag; the first two are
// read without character references.
bool isRawTextElement(const QString& name)
{
    return name == QLatin1String("script") || name == QLatin1String("style");
}

bool isEscapableRawTextElement(const QString& name)
{
    return name == QLatin1String("title") || name == QLatin1String("textarea");
}

} // namespace

QString HtmlToken::attribute(const QString& name) const
{
    for (const HtmlAttribute& a : attributes)
        if (a.name == name)
            return a.value;
    return QString();
}

// Unlike attribute(), this tells an attribute written without "=" (whose value is null) from one
// that is absent.
bool HtmlToken::hasAttribute(const QString& name) const
{
    for (const HtmlAttribute& a : attributes)
        if (a.name == name)
            return true;
    return false;
}

HtmlTokenizer::HtmlTokenizer(QString html) : html_(std::move(html)) {}

bool HtmlTokenizer::next(HtmlToken& token)
{
    token = HtmlToken();
    while (at_ < html_.size()) {
        // Raw text may be empty, as in "<script></script>", and then yields no token; the end tag
        // is read on the next turn.
        if (!rawTextEnd_.isEmpty()) {
            readRawText(token);
            if (!token.text.isEmpty())
                return true;
            continue;
        }
        if (startsMarkup(at_)) {
            // false means a comment, declaration, processing instruction or dropped tag was passed
            // over; the loop goes on after it.
            if (readMarkup(token))
                return true;
            continue;
        }
        readText(token);
        return true;
    }
    return false;
}

bool HtmlTokenizer::startsMarkup(qsizetype at) const
{
    // A "<" at the very end, or one followed by a space or a digit, is text: "a < b" and "<3" are
    // not markup.
    if (at + 1 >= html_.size() || html_[at] != QLatin1Char('<'))
        return false;
    const QChar c = html_[at + 1];
    return isAsciiLetter(c) || c == QLatin1Char('/') || c == QLatin1Char('!') || c == QLatin1Char('?');
}

bool HtmlTokenizer::readMarkup(HtmlToken& token)
{
    const QChar c = html_[at_ + 1];
    if (c == QLatin1Char('!')) {
        if (QStringView(html_).mid(at_, 4) == QLatin1String("<!--"))
            skipComment();
        else
            skipPast(QLatin1Char('>')); // document type, CDATA, conditional markers
        return false;
    }
    if (c == QLatin1Char('?')) {
        skipPast(QLatin1Char('>'));
        return false;
    }
    if (c == QLatin1Char('/')) {
        if (at_ + 2 < html_.size() && isAsciiLetter(html_[at_ + 2])) {
            at_ += 2;
            readTag(token, true);
            return !token.name.isEmpty();
        }
        // "</>" and "</3": not a tag, dropped up to ">" as browsers do.
        skipPast(QLatin1Char('>'));
        return false;
    }
    at_ += 1;
    readTag(token, false);
    return !token.name.isEmpty();
}

void HtmlTokenizer::readText(HtmlToken& token)
{
    token.kind = HtmlToken::Kind::Text;
    qsizetype end = at_ + 1; // the first character is text even when it is "<"
    while (end < html_.size()) {
        // Only a '<' that starts markup ends the text, so "1<2" is one token.
        end = html_.indexOf(QLatin1Char('<'), end);
        if (end < 0) {
            end = html_.size();
            break;
        }
        if (startsMarkup(end))
            break;
        ++end;
    }
    token.text = decodeHtmlEntities(QStringView(html_).mid(at_, end - at_));
    at_ = end;
}

void HtmlTokenizer::readRawText(HtmlToken& token)
{
    const QString closing = QStringLiteral("</") + rawTextEnd_;
    qsizetype end = at_;
    for (;;) {
        // The search ignores case, and a match must be followed by a space, '/', '>' or the end of
        // input: "</SCRIPT>" closes script, but "</scripts" does not.
        end = html_.indexOf(closing, end, Qt::CaseInsensitive);
        if (end < 0) {
            end = html_.size();
            break;
        }
        const qsizetype after = end + closing.size();
        if (after >= html_.size() || endsTagName(html_[after]))
            break;
        end = after;
    }
    token.kind = HtmlToken::Kind::Text;
    const QStringView raw = QStringView(html_).mid(at_, end - at_);
    token.text = isRawTextElement(rawTextEnd_) ? raw.toString() : decodeHtmlEntities(raw);
    at_ = end;
    // Cleared so that the next call reads the end tag as markup.
    rawTextEnd_.clear();
}

void HtmlTokenizer::readTag(HtmlToken& token, bool endTag)
{
    token.kind = endTag ? HtmlToken::Kind::EndTag : HtmlToken::Kind::StartTag;
    const qsizetype nameStart = at_;
    while (at_ < html_.size() && !endsTagName(html_[at_]))
        ++at_;
    token.name = html_.mid(nameStart, at_ - nameStart).toLower();
    readAttributes(token);
    // readAttributes leaves at_ at size + 1 for an unterminated tag. The cleared name makes
    // readMarkup report nothing, and at_ past the end stops next().
    if (at_ > html_.size()) {
        // A tag cut off by the end of the markup is dropped, as browsers do.
        token.name.clear();
        return;
    }
    // End tags keep no attributes and no self-closing flag, whatever was written.
    if (endTag) {
        token.attributes.clear();
        token.selfClosing = false;
    } else if (isRawTextElement(token.name) || isEscapableRawTextElement(token.name)) {
        // Set even for "<script/>", so its content up to "</script" is still read as raw text.
        rawTextEnd_ = token.name;
    }
}

void HtmlTokenizer::readAttributes(HtmlToken& token)
{
    const qsizetype size = html_.size();
    for (;;) {
        // Spaces and stray slashes between attributes are skipped; only a '/' directly before '>'
        // marks the tag self-closing.
        while (at_ < size && (isHtmlSpace(html_[at_]) || html_[at_] == QLatin1Char('/'))) {
            if (html_[at_] == QLatin1Char('/') && at_ + 1 < size && html_[at_ + 1] == QLatin1Char('>'))
                token.selfClosing = true;
            ++at_;
        }
        if (at_ >= size) {
            at_ = size + 1; // unterminated
            return;
        }
        if (html_[at_] == QLatin1Char('>')) {
            ++at_;
            return;
        }
        const qsizetype nameStart = at_;
        ++at_; // a name may start with "="
        // So "<a =x>" gives an attribute named "=x" with no value.
        while (at_ < size && !endsTagName(html_[at_]) && html_[at_] != QLatin1Char('='))
            ++at_;
        HtmlAttribute attribute;
        attribute.name = html_.mid(nameStart, at_ - nameStart).toLower();
        // Spaces may sit around '=': "a = 1" is one name with a value, but "a b" is two names
        // without values.
        qsizetype look = at_;
        while (look < size && isHtmlSpace(html_[look]))
            ++look;
        if (look < size && html_[look] == QLatin1Char('=')) {
            at_ = look + 1;
            while (at_ < size && isHtmlSpace(html_[at_]))
                ++at_;
            qsizetype valueStart = at_;
            qsizetype valueEnd = at_;
            if (at_ < size && (html_[at_] == QLatin1Char('"') || html_[at_] == QLatin1Char('\''))) {
                const QChar quote = html_[at_];
                valueStart = at_ + 1;
                valueEnd = html_.indexOf(quote, valueStart);
                // An unclosed quote runs to the end of the input, so the tag is dropped as cut
                // off.
                if (valueEnd < 0) {
                    at_ = size + 1;
                    return;
                }
                at_ = valueEnd + 1;
            } else {
                // An unquoted value runs to a space or '>' and keeps any '/': in "<a href=x/>" the
                // value is "x/" and the tag is not self-closing.
                while (at_ < size && !isHtmlSpace(html_[at_]) && html_[at_] != QLatin1Char('>'))
                    ++at_;
                valueEnd = at_;
            }
            attribute.value =
                decodeHtmlEntities(QStringView(html_).mid(valueStart, valueEnd - valueStart), HtmlTextPlace::Attribute);
        }
        token.attributes.append(std::move(attribute));
    }
}

void HtmlTokenizer::skipComment()
{
    const qsizetype body = at_ + 4;
    // "<!-->" and "<!--->" end at once.
    if (body < html_.size() && html_[body] == QLatin1Char('>')) {
        at_ = body + 1;
        return;
    }
    if (QStringView(html_).mid(body, 2) == QLatin1String("->")) {
        at_ = body + 2;
        return;
    }
    // "--!>" ends a comment too; it is looked for only before the first
    // "-->", so that every comment costs no more than its own length.
    qsizetype end = html_.indexOf(QLatin1String("-->"), body);
    // "--!>" is searched for only in the text up to the first "-->", or in the rest of the input
    // when there is no "-->".
    const QStringView before = QStringView(html_).mid(body, end < 0 ? -1 : end + 2 - body);
    const qsizetype bang = before.indexOf(QLatin1String("--!>"));
    // Moves end so that end + 3 lands just past "--!>": for "<!--x--!>y-->" starting at 0, body is
    // 4, bang is 1 and end is 6, so at_ becomes 9, at 'y'.
    if (bang >= 0)
        end = body + bang + 1;
    at_ = end < 0 ? html_.size() : end + 3;
}

void HtmlTokenizer::skipPast(QChar c)
{
    const qsizetype end = html_.indexOf(c, at_);
    // Without c, the rest of the input is skipped.
    at_ = end < 0 ? html_.size() : end + 1;
}

} // namespace mox
