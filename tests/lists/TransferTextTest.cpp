// The text side of import and export: value formats, the address form,
// encoding detection, the delimited reader and writer, and the HTML table.
#include "DelimitedText.h"
#include "HtmlTable.h"
#include "TextEncoding.h"
#include "TransferFormats.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mox;

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Turns a row into one string, with cells joined by '|' and a null cell written as <null>. An
// expected row can then be a single literal, and a null cell stays distinct from an empty string,
// which leaves nothing between the bars.
QString describe(const Row& row)
{
    QStringList cells;
    for (const Cell& c : row)
        cells.append(c.isNull() ? QStringLiteral("<null>") : c.toString());
    return cells.join(QLatin1Char('|'));
}

// Each test gets its own temporary directory, removed with the fixture, so files written by one
// test never reach another.
class TransferFiles : public ::testing::Test {
protected:
    // The QFile closes when it leaves scope, so the bytes are on disk before the returned path is
    // read. With the default name, a second call in the same test replaces the first file.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("in.csv"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Drains the source with next() and records each row through describe(); once next() returns
    // false, the reader must report progress of exactly 1.0.
    QStringList readAll(const QString& path, const DelimitedFormat& format, const DelimitedLimits& limits = {})
    {
        auto source = openDelimitedText(path, format, limits);
        QStringList rows;
        Row row;
        while (source->next(row))
            rows.append(describe(row));
        EXPECT_EQ(source->progress(), 1.0);
        return rows;
    }
    QByteArray contents(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir;
};

} // namespace

// Dates are read day first, so 3/4/2024 is day 3 of month 4, with or without leading zeros; the
// ISO form is accepted too.
TEST(TransferFormats, DatesNumbersAndBooleansAreReadAsTheFilesWriteThem)
{
    EXPECT_EQ(parseDate("3/4/2024"), QDate(2024, 4, 3));
    EXPECT_EQ(parseDate("03/04/2024"), QDate(2024, 4, 3));
    EXPECT_EQ(parseDate("2024-04-03"), QDate(2024, 4, 3));
    // Spaces around the text are ignored, and day 29 of month 2 is accepted because 2024 is a leap
    // year.
    EXPECT_EQ(parseDate(" 29/2/2024 "), QDate(2024, 2, 29));
    // Rejected: a leap day in a non-leap year, a two-digit year, year first with slashes, dots as
    // separators, empty text, month 13 and trailing characters.
    for (const char* bad : {"29/2/2023", "4/3/24", "2024/04/03", "3.4.2024", "", "13/13/2024", "1/1/2024x"})
        EXPECT_FALSE(parseDate(QString::fromLatin1(bad))) << bad;

    EXPECT_EQ(parseDateTime("3/4/2024 9:05:07"), QDateTime(QDate(2024, 4, 3), QTime(9, 5, 7)));
    EXPECT_EQ(parseDateTime("2024-04-03T23:59"), QDateTime(QDate(2024, 4, 3), QTime(23, 59)));
    // A date without a time reads as midnight, while an hour of 25 makes the whole value invalid.
    EXPECT_EQ(parseDateTime("3/4/2024"), QDateTime(QDate(2024, 4, 3), QTime(0, 0)));
    EXPECT_FALSE(parseDateTime("3/4/2024 25:00"));

    // parseNumber returns normalised text rather than a double, so -12.50 keeps its trailing zero.
    // Grouping commas, a dollar sign and a plus sign are dropped, a bare leading point gains a 0,
    // and the exponent letter is upper-cased.
    const std::pair<const char*, const char*> numbers[] = {
        {"12", "12"}, {"-12.50", "-12.50"}, {"1,234,567.8", "1234567.8"}, {"$1,000", "1000"},
        {".5", "0.5"}, {"+3", "3"}, {"1e3", "1E3"},
    };
    for (const auto& [text, plain] : numbers)
        EXPECT_EQ(parseNumber(QString::fromLatin1(text)), QString::fromLatin1(plain)) << text;
    // A decimal comma would silently become a thousands separator.
    for (const char* bad : {"12,5", "1,23", "abc", "", "1.2.3", "--1", "1,2345"})
        EXPECT_FALSE(parseNumber(QString::fromLatin1(bad))) << bad;

    // Only True or False in any case, and 1, are accepted; yes gives an empty result rather than
    // false.
    EXPECT_EQ(parseBoolean("True"), true);
    EXPECT_EQ(parseBoolean("false"), false);
    EXPECT_EQ(parseBoolean("1"), true);
    EXPECT_FALSE(parseBoolean("yes"));

    // cellText writes what the readers above accept: day and month unpadded, hour unpadded,
    // minutes and seconds as two digits, and Booleans as True or False.
    EXPECT_EQ(cellText(QDate(2024, 4, 3)), "3/4/2024");
    EXPECT_EQ(cellText(QDateTime(QDate(2024, 12, 25), QTime(7, 8, 9))), "25/12/2024 7:08:09");
    EXPECT_EQ(cellText(true), "True");
    EXPECT_EQ(cellText(false), "False");
    EXPECT_EQ(cellText(1234.5), "1234.5");
    // A double is written with enough digits to read back the same value, so 0.1 + 0.2 shows its
    // full expansion rather than 0.3.
    EXPECT_EQ(cellText(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(cellText(qlonglong(0)), "0");
    // A null cell becomes empty text.
    EXPECT_EQ(cellText(Cell()), "");
}

// An address needs exactly one @ with text on both sides, a domain that holds a dot and has no
// empty label at either end, and no space or tab anywhere.
TEST(TransferFormats, AddressForm)
{
    for (const char* good : {"ann@example.com", "a.b+c@mail.example.org", "x@y.z"})
        EXPECT_TRUE(isAddressForm(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "ann", "ann@", "@example.com", "ann@example", "ann@@example.com", "a@b@c.com",
                            "ann smith@example.com", "ann@example.com.", "ann@.com", "ann@exam\tple.com"})
        EXPECT_FALSE(isAddressForm(QString::fromLatin1(bad))) << bad;
}

// The third argument tells whether the sample reaches the end of the file. A byte order mark or
// valid UTF-8 selects UTF-8; otherwise the given fallback is kept.
TEST(TextEncodings, DetectedFromTheStartOfTheFile)
{
    const QByteArray cyrillic1251("\xC8\xE2\xE0\xED"); // "Иван"
    // A UTF-8 byte order mark wins over the Windows-1251 fallback and is reported, so the reader
    // can skip it.
    EXPECT_EQ(detectEncoding("\xEF\xBB\xBF" "a,b", TextEncoding::Windows1251, true).encoding, TextEncoding::Utf8);
    EXPECT_TRUE(detectEncoding("\xEF\xBB\xBF" "a,b", TextEncoding::Windows1251, true).byteOrderMark);
    EXPECT_EQ(detectEncoding(QString("Иван").toUtf8(), TextEncoding::Windows1251, true).encoding, TextEncoding::Utf8);
    EXPECT_EQ(detectEncoding(cyrillic1251, TextEncoding::Windows1251, true).encoding, TextEncoding::Windows1251);
    EXPECT_EQ(detectEncoding(cyrillic1251, TextEncoding::Latin1, true).encoding, TextEncoding::Latin1);
    // A sequence cut by the end of the sample is not a fault of the file,
    // but at the end of the file it is.
    const QByteArray cut = QString("ab Ж").toUtf8().chopped(1);
    // chopped(1) removes the last byte of the two-byte letter, so the sample ends mid-sequence. It
    // is still UTF-8 when more may follow, but the fallback is chosen when the file ends there.
    EXPECT_EQ(detectEncoding(cut, TextEncoding::Latin1, false).encoding, TextEncoding::Utf8);
    EXPECT_EQ(detectEncoding(cut, TextEncoding::Latin1, true).encoding, TextEncoding::Latin1);

    // Split anywhere, a stream decodes whole.
    const QByteArray utf8 = QString("Зоя «Zoe» €").toUtf8();
    // Every split from 0 to the full size is tried, including points inside multi-byte letters.
    // The decoder must therefore hold incomplete bytes from one call until the next and release
    // them in finish().
    for (int split = 0; split <= utf8.size(); ++split) {
        TextDecoder decoder(TextEncoding::Utf8);
        QString text = decoder.decode(utf8.constData(), split);
        text += decoder.decode(utf8.constData() + split, utf8.size() - split);
        text += decoder.finish();
        EXPECT_EQ(text, QString("Зоя «Zoe» €")) << split;
    }
    EXPECT_EQ(encodeText("Иван €", TextEncoding::Windows1251), QByteArray("\xC8\xE2\xE0\xED \x88"));
    // A letter the target encoding lacks becomes '?', as the Cyrillic letter does in Latin-1.
    EXPECT_EQ(encodeText("Zoë Ж", TextEncoding::Latin1), QByteArray("Zo\xEB ?"));
}

// Each case writes its bytes to a file and reads them back with the given delimiter, comparing the
// rows in describe() form.
TEST_F(TransferFiles, DelimitedRecordsAreReadAsRfc4180Says)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        char delimiter;
        QStringList rows;
    };
    // The rules checked below: a lone CR ends a record, and an empty line gives one null cell. A
    // quote inside unquoted text stays literal, and text after a closing quote is appended. A
    // trailing delimiter yields a null last field, and other delimiters stay text.
    const Case cases[] = {
        {"plain CR LF", "a,b,c\r\n1,2,3\r\n", ',', {"a|b|c", "1|2|3"}},
        {"no final line break", "a,b\n1,2", ',', {"a|b", "1|2"}},
        {"lone CR ends records", "a;b\r1;2\r", ';', {"a|b", "1|2"}},
        {"empty fields are null", "a,,c\n,,\n", ',', {"a|<null>|c", "<null>|<null>|<null>"}},
        {"empty line", "a\n\nb\n", ',', {"a", "<null>", "b"}},
        {"quoted delimiter and break", "\"x;y\";\"l1\r\nl2\"\n", ';', {"x;y|l1\r\nl2"}},
        {"doubled quotes", "\"say \"\"hi\"\"\",2\n", ',', {"say \"hi\"|2"}},
        {"quote inside unquoted text", "5\" disk,b\n", ',', {"5\" disk|b"}},
        {"text after closing quote", "\"ab\"cd,e\n", ',', {"abcd|e"}},
        {"tab", "a\tb c\t\n", '\t', {"a|b c|<null>"}},
        {"other delimiters are text", "a,b;c\n", ';', {"a,b|c"}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the case in any failure inside this iteration.
        SCOPED_TRACE(c.name);
        const QString path = write(c.bytes);
        EXPECT_EQ(readAll(path, {QLatin1Char(c.delimiter), TextEncoding::Utf8}), c.rows);
    }
}

TEST_F(TransferFiles, EncodingsAndByteOrderMark)
{
    // The byte order mark is removed, so the first header reads Email with no stray character
    // before it.
    EXPECT_EQ(readAll(write("\xEF\xBB\xBF" "Email,\xD0\x98\xD0\xBC\xD1\x8F\n"), {QLatin1Char(','), TextEncoding::Utf8}),
              QStringList{"Email|Имя"});
    EXPECT_EQ(readAll(write("a;\xC8\xE2\xE0\xED\n"), {QLatin1Char(';'), TextEncoding::Windows1251}),
              QStringList{"a|Иван"});
    EXPECT_EQ(readAll(write("a;J\xFCrgen\n"), {QLatin1Char(';'), TextEncoding::Latin1}), QStringList{"a|Jürgen"});
}

TEST_F(TransferFiles, MalformedFilesAreRefusedNotSwallowed)
{
    // A quote left open to the end of the file throws TabularError instead of returning the rest
    // of the file as one field.
    const QString open = write("a,\"never closed\nb,c\n");
    EXPECT_THROW(readAll(open, {}), TabularError);
    DelimitedLimits small;
    small.fieldChars = 10;
    small.columns = 3;
    // The quoted field is 13 characters, over the limit of 10. The next file has four columns
    // against a limit of 3, and exactly three passes.
    EXPECT_THROW(readAll(write("\"0123456789abc\"\n"), {}, small), TabularError);
    EXPECT_THROW(readAll(write("a,b,c,d\n"), {}, small), TabularError);
    EXPECT_EQ(readAll(write("a,b,c\n"), {}, small), QStringList{"a|b|c"});
    // A missing file fails already when opened, before any row is asked for.
    EXPECT_THROW(openDelimitedText(dir.filePath("missing.csv"), {}), TabularError);
}

// Each of the 20000 rows carries a quoted field with a CR LF and Cyrillic letters, so buffer
// boundaries fall inside quoted fields and multi-byte letters. Progress seen rising while still
// below 1.0 shows the file is read in pieces, not all at once.
TEST_F(TransferFiles, LargeFileStreamsInPiecesWithRisingProgress)
{
    QByteArray bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += "row" + QByteArray::number(i) + ",\"Зоя\r\n" + QByteArray::number(i) + "\"\r\n";
    auto source = openDelimitedText(write(bytes), {});
    Row row;
    int count = 0;
    double last = 0;
    bool rose = false;
    while (source->next(row)) {
        // ASSERT ends the test at the first wrong row instead of repeating a failure for each of
        // the remaining rows.
        ASSERT_EQ(row.size(), 2u);
        ASSERT_EQ(row[1].toString(), QStringLiteral("Зоя\r\n%1").arg(count));
        rose = rose || (source->progress() > last && source->progress() < 1.0);
        last = source->progress();
        ++count;
    }
    EXPECT_EQ(count, 20000);
    EXPECT_TRUE(rose);
}

TEST(DelimiterGuess, TheDelimiterFoundAlikeOnMostLines)
{
    EXPECT_EQ(guessDelimiter("a,b,c\n1,2,3\n"), QLatin1Char(','));
    // Commas occur here too, but their count differs from line to line while each line has two
    // semicolons, so the semicolon wins.
    EXPECT_EQ(guessDelimiter("a;b;c\n1,5;2;3\n4;5,5;6\n"), QLatin1Char(';'));
    // Delimiters inside quotes are not counted, so the three quoted commas do not outvote the
    // tabs.
    EXPECT_EQ(guessDelimiter("a\tb\n\"x,y,z\"\t2\n"), QLatin1Char('\t'));
    EXPECT_EQ(guessDelimiter("\"Smith, Ann\";x\n\"Doe, Jo\";y\n"), QLatin1Char(';'));
    // With no candidate on any line, or with no text at all, the comma is the default.
    EXPECT_EQ(guessDelimiter("single\ncolumn\n"), QLatin1Char(','));
    EXPECT_EQ(guessDelimiter(""), QLatin1Char(','));
}

TEST_F(TransferFiles, WriterQuotesWhatNeedsItAndReadsBackTheSame)
{
    // A field is quoted when it holds the delimiter, a quote, a line break or leading space, and
    // inner quotes are doubled. An empty field is written bare, and the record carries no line
    // ending.
    EXPECT_EQ(delimitedRecord({"a", "b;c", "say \"hi\"", "l1\r\nl2", " pad", ""}, QLatin1Char(';')),
              "a;\"b;c\";\"say \"\"hi\"\"\";\"l1\r\nl2\";\" pad\";");
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Windows1251}) {
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        // Both encodings are written to the same path in turn; the header field that holds a comma
        // is quoted on the way out.
        auto sink = createDelimitedText(path, {QLatin1Char(','), encoding});
        sink->writeHeader({"EMAIL", "NAME, FULL"});
        sink->writeRow({QStringLiteral("ivan@example.ru"), QStringLiteral("Иван \"Ваня\"\nПетров")});
        sink->writeRow({Cell(), QDate(2024, 1, 5), true, 2.5});
        sink->finish();
        const QByteArray bytes = contents(path);
        // Only UTF-8 output starts with a byte order mark.
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), encoding == TextEncoding::Utf8);
        // Each record ends with CR LF, and the date is written day first. A null cell is written
        // empty and reads back as <null>.
        EXPECT_TRUE(bytes.endsWith(",5/1/2024,True,2.5\r\n"));
        EXPECT_EQ(readAll(path, {QLatin1Char(','), encoding}),
                  QStringList({"EMAIL|NAME, FULL", "ivan@example.ru|Иван \"Ваня\"\nПетров",
                               "<null>|5/1/2024|True|2.5"}));
    }
}

// A sink destroyed without finish() must leave no file in the directory, for both the delimited
// writer and the HTML writer.
TEST_F(TransferFiles, UnfinishedExportLeavesNoFile)
{
    const QString path = dir.filePath(QStringLiteral("gone.csv"));
    {
        auto sink = createDelimitedText(path, {});
        sink->writeRow({QStringLiteral("a")});
    }
    {
        auto sink = createHtmlTable(dir.filePath(QStringLiteral("gone.html")), "T");
        sink->writeRow({QStringLiteral("a")});
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// Title, header names and cell texts are all escaped, the apostrophe included as &#39;, and a null
// cell gives an empty td.
TEST_F(TransferFiles, HtmlTableEscapesEveryText)
{
    const QString path = dir.filePath(QStringLiteral("t.html"));
    auto sink = createHtmlTable(path, "<T&1>");
    sink->writeHeader({"EMAIL", "<b>NAME</b>"});
    sink->writeRow({QStringLiteral("<script>alert('x')</script>"), QDate(2024, 3, 9)});
    sink->writeRow({QStringLiteral("a&b \"q\""), Cell()});
    sink->finish();
    const QString html = QString::fromUtf8(contents(path));
    EXPECT_TRUE(html.contains("<title>&lt;T&amp;1&gt;</title>"));
    EXPECT_TRUE(html.contains("<th>&lt;b&gt;NAME&lt;/b&gt;</th>"));
    EXPECT_TRUE(html.contains("<td>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</td><td>9/3/2024</td>"));
    EXPECT_TRUE(html.contains("<td>a&amp;b &quot;q&quot;</td><td></td>"));
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_FALSE(html.contains("<b>"));
}
