/*
 * Converts message HTML between the visual editor, the database's WIN1251 text and files on disk.
 * HtmlForStorage turns characters ToWin1251 cannot map into numeric references, and EditedDocument
 * and DocumentForEditing keep the stored prologue and trailing blanks around the editor's markup.
 * DecodeHtmlFile and HtmlFileBytes choose an encoding from a byte-order mark or a meta tag's
 * charset in the first 4096 bytes, falling back to UTF-8 or Windows-1252.
 */
#include "HtmlDocumentText.h"

#include "Win1251.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace mox {

namespace {

bool win1251Holds(char32_t c)
{
    // ASCII always maps; code points above 0xFFFF never do, as one QChar cannot hold them.
    if (c < 0x80)
        return true;
    if (c > 0xFFFF)
        return false;
    // One character through the database's own conversion.
    const QString one(QChar(static_cast<char16_t>(c)));
    // ToWin1251 gives '?' for an unmappable character; the ASCII test above keeps a real '?' from
    // failing here.
    return ToWin1251(one) != "?";
}

// The charset a meta tag declares near the start of the document.
QByteArray declaredCharset(const QByteArray& head)
{
    static const QRegularExpression meta(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_:.\\-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Latin-1 reads any byte, so a non-ASCII head still matches; the name is lowercased, e.g.
    // "Windows-1251" gives "windows-1251".
    const QRegularExpressionMatch m = meta.match(QString::fromLatin1(head.left(4096)));
    return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}

bool isUtf8Name(const QByteArray& name)
{
    return name == "utf-8" || name == "utf8";
}

} // namespace

QString HtmlForStorage(const QString& html)
{
    QString out;
    out.reserve(html.size());
    for (int i = 0; i < html.size(); ++i) {
        const QChar ch = html.at(i);
        if (ch.unicode() < 0x80) {
            out.append(ch);
            continue;
        }
        char32_t code = ch.unicode();
        int length = 1;
        // A surrogate pair is tested as one code point: U+1F600 becomes "&#128512;". A lone
        // surrogate is tested by its own value.
        if (ch.isHighSurrogate() && i + 1 < html.size() && html.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(ch, html.at(i + 1));
            length = 2;
        }
        if (win1251Holds(code))
            out.append(html.mid(i, length));
        else
            out.append(QStringLiteral("&#%1;").arg(static_cast<uint>(code)));
        // Skips the low surrogate already taken with its pair.
        i += length - 1;
    }
    return out;
}

QString WithLineEndsOf(const QString& reference, const QString& text)
{
    if (!reference.contains(QLatin1String("\r\n")))
        return text;
    static const QRegularExpression bareBreak(QStringLiteral("\r?\n"));
    // The optional \r keeps an existing CR LF a single break instead of doubling its CR.
    return QString(text).replace(bareBreak, QStringLiteral("\r\n"));
}

QString DocumentForEditing(const QString& storedHtml)
{
    qsizetype end = storedHtml.size();
    // Only trailing whitespace is dropped; leading blanks stay for the prologue.
    while (end > 0 && storedHtml.at(end - 1).isSpace())
        --end;
    return storedHtml.left(end);
}

QString EditedDocument(const QString& storedHtml, const QString& rootMarkup)
{
    // Before the root element: byte-order mark, blanks, comments, the
    // document-type line and an XML declaration, as stored.
    static const QRegularExpression prologue(
        QStringLiteral("^\\x{FEFF}?(?:\\s+|<!--.*?-->|<!doctype[^>]*>|<\\?xml[^>]*\\?>)*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression trailing(QStringLiteral("\\s*$"));
    const QString head = prologue.match(storedHtml).captured(0);
    const QRegularExpressionMatch tail = trailing.match(storedHtml);
    // A stored text of blanks only is all prologue.
    const QString after = head.size() == storedHtml.size() ? QString() : tail.captured(0);
    return head + WithLineEndsOf(storedHtml, rootMarkup) + after;
}

QString DecodeHtmlFile(const QByteArray& bytes)
{
    // A byte-order mark wins over any declared charset.
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder(bytes);
    }
    const QByteArray declared = declaredCharset(bytes);
    // A declared UTF-8, or a name no decoder knows, falls through to UTF-8; a declared UTF-8 is
    // kept even when decoding hits errors.
    if (!declared.isEmpty() && !isUtf8Name(declared)) {
        QStringDecoder decoder(declared.constData());
        if (decoder.isValid())
            return decoder(bytes);
    }
    {
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString text = utf8(bytes);
        if (!utf8.hasError() || isUtf8Name(declared))
            return text;
    }
    // Windows-1252 decodes every byte; Latin-1 only when that codec is unavailable.
    QStringDecoder western("windows-1252");
    if (western.isValid())
        return western(bytes);
    return QString::fromLatin1(bytes);
}

QString ImportedHtmlText(const QString& fileText)
{
    if (fileText.isEmpty())
        return QString();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = fileText.split(lineBreak);
    // Text ending in a break splits with an empty last item; dropping it keeps "a\nb\n" as
    // "a\r\nb\r\n", not with an extra break.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QByteArray HtmlFileBytes(const QString& html)
{
    const QByteArray declared = declaredCharset(html.left(4096).toUtf8());
    if (declared.isEmpty() || isUtf8Name(declared))
        return html.toUtf8();
    QStringEncoder encoder(declared.constData());
    if (encoder.isValid()) {
        const QByteArray bytes = encoder(html);
        if (!encoder.hasError())
            return bytes;
    }
    // Reached for an unknown charset or text it cannot encode; the mark makes readers take UTF-8
    // over the declaration.
    return QByteArray("\xEF\xBB\xBF") + html.toUtf8();
}

} // namespace mox
