// The plain text made from an HTML body: a realistic mail template keeps
// every link's address, its paragraphs and list items, and none of its
// styles, hidden preheader or markup; small cases pin down each rule.
#include "PlainTextFromHtml.h"

#include "MergeFields.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace mox {
namespace {

QString fixture(const QString& name)
{
    // Reads from the directory named by the MOX_PREVIEW_FIXTURES definition; a missing file
    // records a failure and yields an empty string, so the remaining checks still run.
    QFile file(QStringLiteral(MOX_PREVIEW_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "fixture missing: " << file.fileName().toStdString();
    return QString::fromUtf8(file.readAll());
}

// The shape every result has, whatever the markup.
void expectTidy(const QString& text)
{
    // Checks at most one blank line between blocks, none at the start, and no trailing blanks
    // either on the whole text or on any line.
    EXPECT_FALSE(text.contains(QStringLiteral("\n\n\n"))) << "two blank lines in a row";
    EXPECT_FALSE(text.startsWith(QLatin1Char('\n'))) << "a blank line at the start";
    // isEmpty is tested first because back() must not be called on an empty string.
    EXPECT_FALSE(!text.isEmpty() && text.back().isSpace()) << "blanks at the end";
    for (const QString& line : text.split(QLatin1Char('\n')))
        EXPECT_FALSE(line.endsWith(QLatin1Char(' ')) || line.endsWith(QLatin1Char('\t')))
            << "blank at the end of: " << line.toStdString();
}

// Converts the template once for the whole suite; both pointers live from SetUpTestSuite to
// TearDownTestSuite, and the tests only read them.
class PlainTextFromTemplate : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        html = new QString(fixture(QStringLiteral("newsletter.html")));
        plain = new QString(plainTextFromHtml(*html));
    }
    static void TearDownTestSuite()
    {
        delete html;
        delete plain;
    }
    static QStringList lines() { return plain->split(QLatin1Char('\n')); }

    static QString* html;
    static QString* plain;
};
QString* PlainTextFromTemplate::html = nullptr;
QString* PlainTextFromTemplate::plain = nullptr;

TEST_F(PlainTextFromTemplate, KeepsTheAddressOfEveryLink)
{
    // Takes every double-quoted href; &amp; inside the attribute is turned into & because the
    // plain text shows addresses decoded.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    int links = 0;
    for (const QRegularExpressionMatch& m : href.globalMatch(*html)) {
        QString address = m.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // A mail link showing its own address keeps it as its text.
        if (address == QLatin1String("mailto:[*Your Company Email]"))
            address.remove(QStringLiteral("mailto:"));
        ++links;
        EXPECT_TRUE(plain->contains(address)) << address.toStdString() << "\n" << plain->toStdString();
    }
    // The template holds seven links; another count means the fixture and this regex no longer
    // line up.
    EXPECT_EQ(links, 7);
}

TEST_F(PlainTextFromTemplate, KeepsParagraphsListItemsAndLinkTexts)
{
    // Each entry must appear as a whole line of the plain text, in this order; other lines may sit
    // between them.
    const QStringList expectedLines{
        QStringLiteral("Example Tools (https://www.example.com/?utm_source=newsletter&utm_medium=email)"),
        QStringLiteral("View this e-mail in your browser (https://www.example.com/newsletter/spring.html)"),
        QStringLiteral("Hello [FIRSTNAME],"),
        QString::fromUtf8("Spring has arrived at [*Your Company Name] — and we’ve got something for you."),
        QStringLiteral("As a subscriber you get 20% off everything in our garden range & our new tool sets until "
                       "Friday."),
        QString::fromUtf8("Claim your discount → (https://shop.example.com/offer?code=SPRING20&id=[ID])"),
        QStringLiteral("What's new this season:"),
        QStringLiteral("- Cordless hedge trimmers"),
        QStringLiteral("- Raised beds in three sizes"),
        QStringLiteral("- Seeds & bulbs from local growers"),
        QStringLiteral("1. Pick your tools"),
        QStringLiteral("2. Enter the code at checkout"),
        QStringLiteral("Questions? Write to our help desk (mailto:help@example.com) or reply to [*Your Company "
                       "Email]."),
        QStringLiteral("This copy is for [EMAIL] from [*Your Company Name]."),
        QString::fromUtf8("© 2026 [*Your Company Name] — [*Your Company Address1], [*Your Company Address2]"),
        QStringLiteral("You receive this because you subscribed as [EMAIL]."),
        QString::fromUtf8("Unsubscribe (https://www.example.com/unsubscribe?e=[EMAIL]) · "
                          "https://www.example.com/preferences"),
    };
    const QStringList got = lines();
    qsizetype previous = -1;
    for (const QString& expected : expectedLines) {
        // indexOf returns -1 for a missing line, so a missing line fails EXPECT_GT just as a line
        // out of order does.
        const qsizetype at = got.indexOf(expected);
        EXPECT_GT(at, previous) << "missing or out of order: " << expected.toStdString() << "\n"
                                << plain->toStdString();
        // max keeps the furthest position found, so one missing or early line does not relax the
        // order check for the lines after it.
        previous = std::max(previous, at);
    }
    // Paragraphs stay apart; the items of a list stay together.
    EXPECT_TRUE(plain->contains(QStringLiteral("for you.\n\nAs a subscriber")));
    EXPECT_TRUE(plain->contains(QStringLiteral("- Cordless hedge trimmers\n- Raised beds")));
}

TEST_F(PlainTextFromTemplate, LeavesOutStylesHeadPreheaderAndMarkup)
{
    // Each fragment occurs only in parts of the template that must not reach the text: styles,
    // head, hidden preheader, tracking and conditional markup.
    for (const char* absent : {"{", "}", "font-", "@media", "mso", "display", "<", ">", "Spring news from",
                               "Your spring offer is inside", "track.example.com", "o:PixelsPerInch", "96"}) {
        EXPECT_FALSE(plain->contains(QString::fromUtf8(absent))) << absent << "\n" << plain->toStdString();
    }
    expectTidy(*plain);
}

// The plain text made before the merge reads as the one made from the
// merged HTML: every placeholder the HTML merge fills, the plain merge
// fills too, with the same value.
TEST_F(PlainTextFromTemplate, MergingBeforeOrAfterMakesTheSameText)
{
    // Values with &, < > and quotes and with letters outside ASCII, so any difference in how the
    // two merges escape or decode them would show.
    TMergeValues values;
    values.Company.CompanyName = QStringLiteral("Smith & Sons <Tools>");
    values.Company.Address1 = QStringLiteral("1 Main Street");
    values.Company.Address2 = QStringLiteral("Springfield");
    values.Company.Email = QStringLiteral("info@example.com");
    values.ListRow = {{QStringLiteral("ID"), QStringLiteral("A1B2")},
                      {QStringLiteral("EMAIL"), QStringLiteral("ann@example.test")},
                      {QStringLiteral("FIRSTNAME"), QString::fromUtf8("Zoë \"Ann\"")}};
    // The HTML merge escapes the values and the conversion decodes them again; the plain merge
    // inserts them raw; the two results must be identical.
    const QString mergedThenPlain = plainTextFromHtml(MergeFields(values, true, *html));
    const QString plainThenMerged = MergeFields(values, false, *plain);
    // Compared as std::string so that a failure prints both texts in full.
    EXPECT_EQ(mergedThenPlain.toStdString(), plainThenMerged.toStdString());
    EXPECT_TRUE(plainThenMerged.contains(QString::fromUtf8("Hello Zoë \"Ann\",")));
    EXPECT_TRUE(
        plainThenMerged.contains(QStringLiteral("This copy is for ann@example.test from Smith & Sons <Tools>.")));
}

// name becomes part of the generated test name, so it holds only letters.
struct RuleCase {
    const char* name;
    const char* html;
    const char* plain;
};

// gtest calls this to print a parameter in failure messages; only the case name is printed, not
// the markup.
void PrintTo(const RuleCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlainTextRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PlainTextRules, ConvertAsExpected)
{
    const RuleCase& c = GetParam();
    const QString got = plainTextFromHtml(QString::fromUtf8(c.html));
    EXPECT_EQ(got.toStdString(), std::string(c.plain));
    expectTidy(got);
}

// Each case pins one rule with its exact output. BrokenNumericEntities: zero, a surrogate, values
// past U+10FFFF and an overflowing number all become U+FFFD (written as its UTF-8 bytes), while
// &#; and &#x; without digits stay as written. Windows1252NumericEntities: references 128 to 159
// are read as Windows-1252, so &#150; gives an en dash. OrderedListWithStartAndOpenItems:
// numbering begins at start=3 and a new <li> closes the open one. MisnestedTags: stray end tags
// are ignored and </p> still ends the paragraph.
const RuleCase ruleCases[] = {
    {"Paragraphs", "<p>One</p><p>Two</p>", "One\n\nTwo"},
    {"Headings", "<h1>Title</h1>Text<h2>More</h2>", "Title\n\nText\n\nMore"},
    {"Breaks", "a<br>b<br/><br>c", "a\nb\n\nc"},
    {"BreakClosingABlockAddsNoLine", "<div>a<br></div><div>b</div>", "a\nb"},
    {"EndTagOfBreakIsABreak", "a</br>b", "a\nb"},
    {"AtMostOneBlankLine", "<p>a</p><br><br><br><br><p>b</p>", "a\n\nb"},
    {"WhitespaceCollapses", "  Hello \n\t <b>big</b>   world  ", "Hello big world"},
    {"NoBreakSpacesCollapse", "<td>&nbsp;</td><p>a&nbsp;&nbsp;b</p>", "a b"},
    {"NamedEntities", "&lt;b&gt; &amp; &quot;q&quot; &apos;s&apos; &copy; &euro; &hellip; &Uuml;",
     "<b> & \"q\" 's' © € … Ü"},
    {"NumericEntities", "&#39;&#x41;&#X42;&#8364;&#x1F600;", "'AB€😀"},
    {"BrokenNumericEntities", "&#0;|&#xD800;|&#1114112;|&#99999999999999999999;|&#;|&#x;",
     "\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD|&#;|&#x;"},
    {"Windows1252NumericEntities", "&#147;quoted&#148; &#150; &#128;", "“quoted” – €"},
    {"UnknownAndUnterminatedEntities", "&unknown; &amp &copy 5 &ampx;", "&unknown; & © 5 &ampx;"},
    {"InvisibleCharactersDropped", "a&shy;b&zwnj;c&#847;d&#8203;e", "abcde"},
    {"Link", "<a href=\"https://x.test/a?b=1&amp;c=2\">Read more</a>.", "Read more (https://x.test/a?b=1&c=2)."},
    {"LinkTextEqualToAddress", "See <a href=\"https://x.test/\"> https://x.test/ </a> now",
     "See https://x.test/ now"},
    {"UnquotedLinkAddress", "<a href=https://x.test/p?q=1>go</a>", "go (https://x.test/p?q=1)"},
    {"MailLink", "<a href=\"mailto:ann@x.test\">Write to Ann</a>", "Write to Ann (mailto:ann@x.test)"},
    {"MailLinkShowingItsAddress", "<a href=\"mailto:ann@x.test\">ann@x.test</a>", "ann@x.test"},
    {"PictureLinkUsesAltText", "<a href=\"https://x.test/\"><img src=\"b.png\" alt=\"Buy now\"></a>",
     "Buy now (https://x.test/)"},
    {"PictureLinkWithoutWords", "Shop: <a href=\"https://x.test/\"><img src=\"b.png\"></a>", "Shop: https://x.test/"},
    {"LinksLeadingNowhere", "<a href=\"#top\">Top</a> <a href=\"javascript:void(0)\">x</a> <a name=\"n\">y</a>",
     "Top x y"},
    {"LinkAroundABlock", "<a href=\"https://x.test/\"><div>Big button</div></a>next",
     "Big button (https://x.test/)\nnext"},
    {"BulletList", "<p>Items:</p><ul><li>a</li><li> b </li></ul><p>After</p>", "Items:\n\n- a\n- b\n\nAfter"},
    {"NestedLists", "<ul><li>a<ul><li>b</li><li>c</li></ul></li><li>d</li></ul>", "- a\n  - b\n  - c\n- d"},
    {"OrderedListWithStartAndOpenItems", "<ol start=\"3\"><li>x<li>y</ol>", "3. x\n4. y"},
    {"ListsInsideOrderedList", "<ol><li>a<ul><li>b</li></ul></li><li>c</li></ol>", "1. a\n  - b\n2. c"},
    {"BreakAtTheStartOfAnItem", "<ul><li><br>a<br>b</li></ul>", "- a\nb"},
    {"EmptyListItemLeavesNoMarker", "<ul><li></li><li>a</li></ul>", "- a"},
    {"TableCellsOnLinesOfTheirOwn", "<table><tr><td>A</td><td>B</td></tr><tr><td>C</td></tr></table>", "A\nB\nC"},
    {"TableWithoutEndTags", "<table><tr><td>A<td>B<tr><td>C</table>D", "A\nB\nC\nD"},
    {"Preformatted", "<pre>\n  x = 1\n  y  = 2\n</pre>after", "  x = 1\n  y  = 2\n\nafter"},
    {"StyleAndScriptDropped",
     "<style>p{color:red}</style><script>if (a<b) document.write('</p><p>x')</script>Text", "Text"},
    {"ScriptEndTagInAnyCase", "<SCRIPT>x()</Script >Text", "Text"},
    {"HeadDropped", "<html><head><title>T</title><meta charset=utf-8></head><body>B</body></html>", "B"},
    {"HeadWithoutEndTag", "<head><title>T</title><style>x{}</style><p>Body</p>", "Body"},
    {"Comments", "a<!-- hidden -->b<!--[if mso]>mso<![endif]-->c<!---->d<!-->e", "abcde"},
    {"HiddenElements", "a<span style=\"DISPLAY : None !important\">secret</span>b<div hidden>x</div>c", "abc"},
    {"HiddenElementClosedByItsCell", "<table><tr><td><span style=\"display:none\">pre<td>shown</table>", "shown"},
    {"HiddenListItemNotCounted", "<ol><li style=\"display:none\">x</li><li>y</li></ol>", "1. y"},
    {"EscapedPlaceholdersGetBrackets",
     "Hi &lt;FIRSTNAME&gt; from &lt;*Your Company Name&gt;, [*Your Company Fax], &lt;ann@x.test&gt; &lt;b&gt;",
     "Hi [FIRSTNAME] from [*Your Company Name], [*Your Company Fax], <ann@x.test> <b>"},
    {"EscapedPlaceholdersInLinks",
     "<a href=\"mailto:&lt;*Your Company Email&gt;\">Mail us</a> "
     "<a href=\"https://x.test/?e=&lt;EMAIL&gt;\"><img alt=\"&lt;*Your Company Name&gt;\"></a>",
     "Mail us (mailto:[*Your Company Email]) [*Your Company Name] (https://x.test/?e=[EMAIL])"},
    {"MisnestedTags", "<p>a<b>b</p>c</b></div></span>d", "ab\n\ncd"},
    {"LessThanAsText", "1 < 2 and 3 > 2 <3 <", "1 < 2 and 3 > 2 <3 <"},
    {"TagCutOffAtTheEnd", "text <a href='x", "text"},
    {"CommentCutOffAtTheEnd", "a<!-- b", "a"},
    {"AttributeQuoteCutOffAtTheEnd", "a<p title=\"x>b", "a"},
    {"Empty", "", ""},
    {"OnlyMarkup", "<html><body><div><br></div></body></html>", ""},
};

// The fourth argument names each instance after its case, so a failure reads as
// Cases/PlainTextRules.ConvertAsExpected/Link.
INSTANTIATE_TEST_SUITE_P(Cases, PlainTextRules, ::testing::ValuesIn(ruleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// Deep or endless nesting, unclosed everything: the conversion finishes and
// keeps the text.
TEST(PlainTextFromHostileMarkup, FinishesOnDeepNestingAndKeepsTheText)
{
    QString html;
    // 20000 nested div, ul, li and a layers, none of them closed: 80000 open elements and as many
    // link addresses; the test only asks that the conversion returns and keeps the innermost text
    // tidy.
    for (int i = 0; i < 20000; ++i)
        html += QStringLiteral("<div><ul><li><a href=\"https://x.test/%1\">").arg(i);
    html += QStringLiteral("bottom");
    const QString plain = plainTextFromHtml(html);
    EXPECT_TRUE(plain.contains(QStringLiteral("bottom")));
    expectTidy(plain);
}

} // namespace
} // namespace mox
