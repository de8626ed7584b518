/*
 * Decodes the HTML character references in a piece of text or in an attribute value.
 * decodeHtmlEntities copies the text between ampersands unchanged. After each '&' it reads a
 * numeric reference through readNumeric, which caps and sanitises the value. Otherwise it takes
 * the following run of ASCII letters and digits and looks it up in a table built once from
 * Latin1Names and OtherNames. A reference that does not decode leaves its '&' in the output, and
 * the scan goes on right after it, so unknown text is copied as written.
 */
#include "HtmlEntities.h"

#include <QHash>

namespace mox {

namespace {

// What numeric references decode to when their value names no usable character.
constexpr char32_t ReplacementCharacter = 0xFFFD;

// Latin-1 names in code order from U+00A0.
constexpr const char* Latin1Names[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
// Each name's code is derived from its index, so the table must cover U+00A0 to U+00FF exactly.
static_assert(std::size(Latin1Names) == 96);

struct NamedCharacter {
    const char* name;
    char32_t code;
};

// Lookups are case-sensitive, so the upper-case spellings are entries of their own and "Amp"
// matches nothing.
constexpr NamedCharacter OtherNames[] = {
    {"quot", 0x22},     {"QUOT", 0x22},    {"amp", 0x26},      {"AMP", 0x26},      {"apos", 0x27},
    {"lt", 0x3C},       {"LT", 0x3C},      {"gt", 0x3E},       {"GT", 0x3E},       {"COPY", 0xA9},
    {"REG", 0xAE},      {"OElig", 0x152},  {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},
    {"Yuml", 0x178},    {"fnof", 0x192},   {"circ", 0x2C6},    {"tilde", 0x2DC},   {"ensp", 0x2002},
    {"emsp", 0x2003},   {"thinsp", 0x2009}, {"zwnj", 0x200C},  {"zwj", 0x200D},    {"lrm", 0x200E},
    {"rlm", 0x200F},    {"ndash", 0x2013}, {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"sbquo", 0x201A},  {"ldquo", 0x201C}, {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"dagger", 0x2020},
    {"Dagger", 0x2021}, {"bull", 0x2022},  {"hellip", 0x2026}, {"permil", 0x2030}, {"prime", 0x2032},
    {"Prime", 0x2033},  {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"oline", 0x203E}, {"frasl", 0x2044},
    {"euro", 0x20AC},   {"trade", 0x2122}, {"larr", 0x2190},   {"uarr", 0x2191},   {"rarr", 0x2192},
    {"darr", 0x2193},   {"harr", 0x2194},  {"minus", 0x2212},  {"starf", 0x2605},  {"star", 0x2606},
    {"spades", 0x2660}, {"clubs", 0x2663}, {"hearts", 0x2665}, {"diams", 0x2666},  {"check", 0x2713},
};

// Names old pages write without the closing ";".
constexpr const char* NamesWithoutSemicolon[] = {"amp", "lt", "gt", "quot", "nbsp", "copy", "reg",
                                                 "AMP", "LT", "GT", "QUOT", "COPY", "REG"};

// Built once on first use and then shared; the name at index i of Latin1Names gets 0xA0 + i, e.g.
// index 9 gives 0xA9.
const QHash<QString, char32_t>& namedCharacters()
{
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t;
        for (std::size_t i = 0; i < std::size(Latin1Names); ++i)
            t.insert(QString::fromLatin1(Latin1Names[i]), char32_t(0xA0 + i));
        for (const NamedCharacter& n : OtherNames)
            t.insert(QString::fromLatin1(n.name), n.code);
        return t;
    }();
    return table;
}

bool mayGoWithoutSemicolon(QStringView name)
{
    for (const char* n : NamesWithoutSemicolon)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// Numeric references 128-159 mean the Windows-1252 characters, as in every
// browser (pages pasted from word processors use them).
char32_t fromWindows1252Range(char32_t code)
{
    // Indexed by code - 0x80, so callers may pass only 0x80 to 0x9F, as sanitisedCodePoint does.
    static constexpr char16_t map[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    return map[code - 0x80];
}

char32_t sanitisedCodePoint(char32_t code, bool overflowed)
{
    // E.g. "&#0;", "&#xD800;" and "&#x110000;" all give U+FFFD.
    if (overflowed || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return ReplacementCharacter;
    if (code >= 0x80 && code <= 0x9F)
        return fromWindows1252Range(code);
    return code;
}

void appendCodePoint(QString& out, char32_t code)
{
    // A code point above U+FFFF comes back as a surrogate pair, so one or two UTF-16 units are
    // appended.
    const auto chars = QChar::fromUcs4(code);
    out.append(QStringView(chars));
}

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int v = -1;
    if (u >= '0' && u <= '9')
        v = u - '0';
    else if (u >= 'a' && u <= 'f')
        v = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        v = u - 'A' + 10;
    // A digit too large for the base stops the number: in "&#12a;" the 'a' is worth 10, so reading
    // ends there.
    return v < base ? v : -1;
}

// Reads a numeric reference after "&#"; returns the characters used (0 when
// there is no digit) and the character meant.
qsizetype readNumeric(QStringView text, qsizetype at, char32_t& code)
{
    qsizetype i = at;
    int base = 10;
    if (i < text.size() && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    }
    const qsizetype digitsStart = i;
    char32_t value = 0;
    bool overflowed = false;
    for (int d; i < text.size() && (d = digitValue(text[i], base)) >= 0; ++i) {
        value = value * base + d;
        // Capping at 0x110000 keeps value * 16 + 15 within 32 bits, so any run of digits stays out
        // of range instead of wrapping back into it.
        if (value > 0x10FFFF) {
            overflowed = true;
            value = 0x110000; // stays out of range without wrapping
        }
    }
    if (i == digitsStart)
        return 0;
    // The ';' is optional and is taken when present: "&#65x" gives 'A' and leaves "x".
    if (i < text.size() && text[i] == QLatin1Char(';'))
        ++i;
    code = sanitisedCodePoint(value, overflowed);
    // Counted from after "&#": "&#8212;" uses 4 digits and the ';', so 5.
    return i - at;
}

} // namespace

QString decodeHtmlEntities(QStringView text, HtmlTextPlace place)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'), i);
        if (amp < 0) {
            out.append(text.mid(i));
            break;
        }
        out.append(text.mid(i, amp - i));
        // Every failure below resumes here, just past the '&', so only the '&' is written and the
        // text after it is copied by the next search.
        i = amp + 1;
        if (i < text.size() && text[i] == QLatin1Char('#')) {
            char32_t code = 0;
            const qsizetype used = readNumeric(text, i + 1, code);
            if (used > 0) {
                appendCodePoint(out, code);
                i += 1 + used;
                continue;
            }
            out.append(QLatin1Char('&'));
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && end - i < 32 && isAsciiAlnum(text[end]))
            ++end;
        const QStringView name = text.mid(i, end - i);
        const bool semicolon = end < text.size() && text[end] == QLatin1Char(';');
        const auto found = namedCharacters().constFind(name.toString());
        // Without ';' a name counts only in text and only if it is one of the old ones: "&amp x"
        // gives "& x" between tags but stays as written in an attribute.
        if (!name.isEmpty() && found != namedCharacters().constEnd()
            && (semicolon || (place == HtmlTextPlace::Text && mayGoWithoutSemicolon(name)))) {
            appendCodePoint(out, found.value());
            i = end + (semicolon ? 1 : 0);
            continue;
        }
        out.append(QLatin1Char('&'));
    }
    return out;
}

} // namespace mox
