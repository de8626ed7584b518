// Reading workbook sheets as rows: every kind of cell a spreadsheet program
// writes, the choice of sheet, the kept fixture, and broken or crafted files
// that must end in a clear TabularError.
#include "WorkbookCells.h"
#include "WorkbookFixture.h"
#include "WorkbookReader.h"
#include "WorkbookTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mox;
using namespace mox::test;
using mox::workbook::NumberShape;

namespace {

// Each test gets its own temporary folder. QTemporaryDir deletes the folder and every file in it
// when the fixture is destroyed, so tests never see each other's workbooks.
class WorkbookFiles : public ::testing::Test {
protected:
    // Zips `parts` into the test's folder, deflated by default, and returns the full path for the
    // reader to open. Calling it twice in one test with the default name overwrites the first
    // book.xlsx.
    QString write(const ZipParts& parts, const QString& name = QStringLiteral("book.xlsx"))
    {
        const QString path = dir.filePath(name);
        writeZip(path, parts);
        return path;
    }
    QTemporaryDir dir;
};

// One row of the cell table. `what` labels the case and becomes its test name. `expected` is in
// the text form that describeRows gives, one inner list per row. `date1904` switches the workbook
// to the 1904 date system.
struct CellCase {
    const char* what;
    QByteArray sheetData;
    DescribedRows expected;
    bool date1904 = false;
};

// Google Test prints parameters through this overload in its messages, so a failure names the case
// by its label and does not dump the raw sheet XML.
void PrintTo(const CellCase& c, std::ostream* out)
{
    *out << c.what;
}

class SheetCells : public WorkbookFiles, public ::testing::WithParamInterface<CellCase> {};

// Builds a one-sheet workbook around the case's rows and reads it back. Once describeRows has gone
// through the sheet, progress must read exactly 1.0.
TEST_P(SheetCells, ReadAsTypedRows)
{
    const CellCase& c = GetParam();
    const QString path = write(workbookParts(oneSheet(c.sheetData, c.date1904)));
    auto source = openWorkbookSheet(path);
    EXPECT_EQ(describeRows(*source), c.expected);
    EXPECT_DOUBLE_EQ(source->progress(), 1.0);
}

// Shared string indices 0, 1 and 2 name oneSheet's usual strings, and style indices follow the
// table in WorkbookFixture.h. Some traces: in the 1900 system serial 60 is the phantom 29
// February, so it reads as 28 February, like 59, and 61 is 1 March. In the 1904 system 43538 lands
// on the same day as 1900 serial 45000, 1462 days apart. 45000.999999999 is 86399.9999 seconds
// into the day, so it rounds to the next midnight. A "3.0" stays an integer, but 1E+20 is too
// large to be exact and reads as a real.
const CellCase cellCases[] = {
    {"shared string", R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {{"text:Alpha"}}},
    {"rich text runs joined, phonetic guide left out", R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)",
     {{"text:Bold tail"}}},
    {"escaped control character and escaped escape", R"(<row r="1"><c r="A1" t="s"><v>2</v></c></row>)",
     {{"text:a\rb_x0041_"}}},
    {"inline string", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Inline &amp; more</t></is></c></row>)",
     {{"text:Inline & more"}}},
    {"inline strings decoded once, whatever the cell says",
     R"(<row r="1"><c r="A1" t="inlineStr"><is><t>_x005F_x0041_</t></is></c><c r="B1" t="inlineStr"><v>_x0041_</v></c>)"
     R"(<c r="C1" t="str"><is><t>is</t></is></c></row>)",
     {{"text:_x0041_", "text:A", "text:is"}}},
    {"inline rich text", R"(<row r="1"><c r="A1" t="inlineStr"><is><r><t>In</t></r><r><t>line</t></r></is></c></row>)",
     {{"text:Inline"}}},
    {"formula string", R"(<row r="1"><c r="A1" t="str"><f>"jo"&amp;"ined"</f><v>joined</v></c></row>)",
     {{"text:joined"}}},
    {"whole numbers", R"(<row r="1"><c r="A1"><v>42</v></c><c r="B1" t="n"><v>-7</v></c><c r="C1"><v>3.0</v></c></row>)",
     {{"int:42", "int:-7", "int:3"}}},
    {"real numbers and whole ones beyond exact", R"(<row r="1"><c r="A1"><v>3.25</v></c><c r="B1"><v>1E+20</v></c></row>)",
     {{"real:3.25", "real:1e+20"}}},
    {"formula number", R"(<row r="1"><c r="A1"><f>6*7</f><v>42</v></c></row>)", {{"int:42"}}},
    {"booleans", R"(<row r="1"><c r="A1" t="b"><v>1</v></c><c r="B1" t="b"><v>0</v></c></row>)",
     {{"bool:true", "bool:false"}}},
    {"error is empty", R"(<row r="1"><c r="A1" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="B1"><v>5</v></c></row>)",
     {{"null", "int:5"}}},
    {"built-in date format", R"(<row r="1"><c r="A1" s="1"><v>45000</v></c></row>)", {{"date:2023-03-15"}}},
    {"1900 system around its phantom 29 February",
     R"(<row r="1"><c r="A1" s="1"><v>1</v></c><c r="B1" s="1"><v>59</v></c><c r="C1" s="1"><v>60</v></c>)"
     R"(<c r="D1" s="1"><v>61</v></c></row>)",
     {{"date:1900-01-01", "date:1900-02-28", "date:1900-02-28", "date:1900-03-01"}}},
    {"1904 system", R"(<row r="1"><c r="A1" s="1"><v>0</v></c><c r="B1" s="1"><v>43538</v></c></row>)",
     {{"date:1904-01-01", "date:2023-03-15"}}, true},
    {"built-in date and time format", R"(<row r="1"><c r="A1" s="5"><v>45000.5</v></c></row>)",
     {{"datetime:2023-03-15 12:00:00.000"}}},
    {"time rounded to the millisecond, midnight carried",
     R"(<row r="1"><c r="A1" s="5"><v>45000.999999999</v></c><c r="B1" s="5"><v>45000.000011574</v></c></row>)",
     {{"datetime:2023-03-16 00:00:00.000", "datetime:2023-03-15 00:00:01.000"}}},
    {"custom date format", R"(<row r="1"><c r="A1" s="2"><v>45000</v></c></row>)", {{"date:2023-03-15"}}},
    {"custom time format", R"(<row r="1"><c r="A1" s="4"><v>0.75</v></c></row>)",
     {{"datetime:1899-12-31 18:00:00.000"}}},
    {"custom plain format with a d in quotes", R"(<row r="1"><c r="A1" s="3"><v>45000</v></c></row>)",
     {{"int:45000"}}},
    {"built-in plain format and General", R"(<row r="1"><c r="A1" s="6"><v>3.5</v></c><c r="B1"><v>45000</v></c></row>)",
     {{"real:3.5", "int:45000"}}},
    {"date format on a number no date can have", R"(<row r="1"><c r="A1" s="1"><v>3000000</v></c></row>)",
     {{"int:3000000"}}},
    {"ISO date cells",
     R"(<row r="1"><c r="A1" t="d"><v>2024-02-29</v></c><c r="B1" t="d"><v>2024-02-29T13:45:00</v></c></row>)",
     {{"date:2024-02-29", "datetime:2024-02-29 13:45:00.000"}}},
    {"gaps by reference", R"(<row r="1"><c r="B1"><v>1</v></c><c r="D1"><v>2</v></c></row>)",
     {{"null", "int:1", "null", "int:2"}}},
    {"cells without reference follow the previous", R"(<row r="1"><c r="B1"><v>1</v></c><c><v>2</v></c></row>)",
     {{"null", "int:1", "int:2"}}},
    {"trailing formatted empty cells make no columns",
     R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1" s="1"/><c r="XFD1" s="1"/></row>)", {{"int:1"}}},
    {"empty and missing rows passed over",
     R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2" spans="1:2"><c r="A2" s="1"/><c r="B2" t="s"/></row>)"
     R"(<row r="5"><c r="A5"><v>5</v></c></row>)",
     {{"int:1"}, {"int:5"}}},
};

// Test names may hold only letters, digits and underscores, so every other character of `what`
// becomes '_'. For example, "shared string" becomes "shared_string". The cast keeps std::isalnum
// from getting a negative char.
INSTANTIATE_TEST_SUITE_P(Cases, SheetCells, ::testing::ValuesIn(cellCases),
                         [](const ::testing::TestParamInfo<CellCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// From the expected shapes: quoted text and backslash-escaped letters do not count as date parts
// (so "0.0\d" stays plain), and colour and locale brackets are passed over. A code with only time
// parts such as "h:mm" or "[h]" is DateTime, and a date plus a time is DateTime too.
TEST(NumberFormats, DatesToldFromPlainNumbersByTheirCode)
{
    const struct {
        const char* code;
        NumberShape shape;
    } cases[] = {
        {"General", NumberShape::Plain},
        {"0.00", NumberShape::Plain},
        {"#,##0.00\\ \"dys\"", NumberShape::Plain},
        {"0.0\\d", NumberShape::Plain},
        {"[Red]0.00;[Blue]-0.00", NumberShape::Plain},
        {"_-* #,##0_-;\\-* #,##0_-", NumberShape::Plain},
        {"0.00E+00", NumberShape::Plain},
        {"@", NumberShape::Plain},
        {"d/m/yyyy", NumberShape::Date},
        {"DD/MM/YYYY", NumberShape::Date},
        {"[$-409]mmmm d, yyyy;@", NumberShape::Date},
        {"yyyy\\-mm\\-dd", NumberShape::Date},
        {"h:mm AM/PM", NumberShape::DateTime},
        {"[h]:mm:ss", NumberShape::DateTime},
        {"d/m/yyyy h:mm", NumberShape::DateTime},
        {"\"at\" hh", NumberShape::DateTime},
    };
    // All the codes run in one test, so each expectation carries its code to show which one
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(workbook::formatCodeShape(QString::fromUtf8(c.code)), c.shape) << c.code;
}

// Columns are zero-based and the letters ignore case. For AA the letters count as 1×26 + 1 = 27,
// giving column 26. XFD is the last column, 16383. A reference is refused when it is empty, lacks
// letters or digits, goes past XFD, has a letter after a digit or has a sign.
TEST(CellReferences, ColumnsFromReferencesAndBack)
{
    EXPECT_EQ(workbook::columnOfReference(u"A1"), 0);
    EXPECT_EQ(workbook::columnOfReference(u"AA10"), 26);
    EXPECT_EQ(workbook::columnOfReference(u"xfd1048576"), 16383);
    for (const char16_t* bad : {u"", u"1", u"A", u"XFE1", u"AAAAA1", u"A1B", u"-A1"})
        EXPECT_FALSE(workbook::columnOfReference(bad).has_value()) << QString::fromUtf16(bad).toStdString();
    // The round trip crosses each change in letter count: 25 is Z, 26 is AA, 701 is ZZ and 702 is
    // AAA.
    for (int column : {0, 25, 26, 701, 702, 16383})
        EXPECT_EQ(workbook::columnOfReference(workbook::columnName(column) + "7"), column);
}

// workbookParts stores sheet i in part sheet<count - i>.xml, so here the first sheet sits in
// sheet2.xml. Only by following the workbook's sheet list through its relationships does the
// reader get this order. The ampersand in the second name checks that escaped names come back
// whole.
TEST_F(WorkbookFiles, SheetsFollowTheWorkbookOrderNotThePartNumbers)
{
    FixtureWorkbook book = oneSheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>first</t></is></c></row>)");
    // The second sheet's shared string 0 is "Alpha" because shared strings belong to the whole
    // workbook, not to one sheet.
    book.sheets.push_back({"Zweite & Co", R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>2</v></c></row>)"});
    const QString path = write(workbookParts(book));

    EXPECT_EQ(workbookSheetNames(path), QStringList({"Sheet1", "Zweite & Co"}));
    auto first = openWorkbookSheet(path, 0);
    EXPECT_EQ(describeRows(*first), DescribedRows({{"text:first"}}));
    auto second = openWorkbookSheet(path, 1);
    EXPECT_EQ(describeRows(*second), DescribedRows({{"text:Alpha", "int:2"}}));
}

// Points the relationships at absolute package paths and changes the letter case of the shared
// strings target, while the zip entry keeps its own case. The reader must resolve "/xl/..." from
// the package root and match part names whatever their case.
TEST_F(WorkbookFiles, PartsFoundThroughAbsoluteTargetsAndAnyLetterCase)
{
    ZipParts parts = workbookParts(oneSheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"));
    // Binding by reference lets the replacements edit the part in `parts` itself.
    for (auto& [name, bytes] : parts) {
        if (name == "xl/_rels/workbook.xml.rels") {
            bytes.replace("Target=\"worksheets/", "Target=\"/xl/worksheets/");
            bytes.replace("Target=\"sharedStrings.xml", "Target=\"/xl/SharedStrings.xml");
        }
    }
    EXPECT_EQ(describeRows(*openWorkbookSheet(write(parts))), DescribedRows({{"text:Alpha"}}));
}

// The kept file and one freshly made from the recipe must both read as the same five rows. They
// must also match byte for byte, so writeZip has to give the same bytes for the same parts on
// every run.
TEST_F(WorkbookFiles, KeptPeopleFixtureReadsAsAListToImport)
{
    const QString kept = QStringLiteral(MOX_WORKBOOK_FIXTURES "/people.xlsx");
    const QString made = write(workbookParts(peopleWorkbook()));
    for (const QString& path : {kept, made}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(workbookSheetNames(path), QStringList({"People", "Notes"}));
        auto source = openWorkbookSheet(path);
        EXPECT_EQ(describeRows(*source),
                  DescribedRows({
                      {"text:EMAIL", "text:FIRSTNAME", "text:JOINED", "text:SCORE", "text:ACTIVE"},
                      {"text:ann@example.com", "text:Ann", "date:2024-03-15", "int:12", "bool:true"},
                      {"text:bob@example.com", "text:Bob", "date:2000-01-01", "real:7.5", "bool:false"},
                      {"text:cy@example.com", "text:Cy", "date:1900-01-01", "null", "bool:true"},
                  }));
    }
    // The kept file is what the recipe makes, so both stay in step.
    QFile keptFile(kept), madeFile(made);
    // ASSERT ends the test when either file cannot be opened, because comparing an unread file
    // would mean nothing.
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(madeFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), madeFile.readAll());
}

// With 20000 rows, progress should sit strictly between 0 and 1 at some point while rows are read.
// It must never fall, and it must reach exactly 1.0 after the last row.
TEST_F(WorkbookFiles, ProgressClimbsWhileStreaming)
{
    QByteArray rows;
    for (int r = 1; r <= 20000; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" +
                QByteArray::number(r) + "</v></c></row>";
    auto source = openWorkbookSheet(write(workbookParts(oneSheet(rows))));
    Row row;
    double last = 0;
    int count = 0;
    bool rose = false;
    while (source->next(row)) {
        ++count;
        EXPECT_GE(source->progress(), last);
        rose = rose || (source->progress() > 0 && source->progress() < 1);
        last = source->progress();
    }
    EXPECT_EQ(count, 20000);
    EXPECT_TRUE(rose);
    EXPECT_DOUBLE_EQ(last, 1.0);
}

// ---- broken and crafted files ----

struct BrokenCase {
    const char* what;
    // Left empty for cases that write `raw` bytes, which need not be a zip at all.
    std::function<ZipParts()> parts; // empty parts: the file gets `raw` bytes
    QByteArray raw;
    // Matched as a substring, so a case pins only the part of the message it cares about.
    const char* message; // a piece of the expected message
    // Zero-based index given to openWorkbookSheet. The case with 2 expects "no sheet number 3", so
    // the message counts from one.
    int sheet = 0;
};

// Replaces the bytes of the first part with this name, or appends a new part when none has it.
// `parts` is taken by value, so the caller's list stays as it was.
ZipParts withPart(ZipParts parts, const QString& name, const QByteArray& bytes)
{
    for (auto& [partName, content] : parts) {
        if (partName == name) {
            content = bytes;
            return parts;
        }
    }
    parts.emplace_back(name, bytes);
    return parts;
}

// Removes every part with this name, not only the first.
ZipParts withoutPart(ZipParts parts, const QString& name)
{
    std::erase_if(parts, [&](const auto& part) { return part.first == name; });
    return parts;
}

ZipParts cells(const QByteArray& sheetData)
{
    return workbookParts(oneSheet(sheetData));
}

void PrintTo(const BrokenCase& c, std::ostream* out)
{
    *out << c.what;
}

class BrokenWorkbooks : public WorkbookFiles, public ::testing::WithParamInterface<BrokenCase> {};

// The error may come from opening the sheet or from any later call to next, so the test reads
// every row inside the try. Files with crafted names test the last two checks: a 300-character
// target and an encoded newline must still give a short, one-line message. The expected text shows
// the newline turned into '?'.
TEST_P(BrokenWorkbooks, EndInAClearError)
{
    const BrokenCase& c = GetParam();
    // Raw cases write their bytes straight to this path; cases with parts get it back from write.
    QString path = dir.filePath("broken.xlsx");
    if (c.parts) {
        path = write(c.parts());
    } else {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.raw);
    }
    try {
        auto source = openWorkbookSheet(path, c.sheet);
        Row row;
        while (source->next(row)) {
        }
        FAIL() << "no error";
    } catch (const TabularError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // A sentence for a message box, whatever the file holds.
        EXPECT_LT(message.size(), 400u) << message;
        EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
    }
}

// Gives a well-formed row whose extLst holds `depth` nested elements. For example, nested(2) puts
// "<x><x></x></x>" inside it. At 100000 levels the reader has to stop with a depth error.
QByteArray nested(int depth)
{
    return QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c><extLst>") + QByteArray("<x>").repeated(depth) +
           QByteArray("</x>").repeated(depth) + "</extLst></row>";
}

// The "older workbook" bytes are an 8-byte header padded with zeros to 512 bytes. The shared
// strings cases count against oneSheet's three usual strings, so index 3 is one past the last. The
// long string case needs 100 cells × 100000 characters, 10 million in one row, to go past the 8
// million limit. Those cells carry no reference, so each follows the one before it.
const BrokenCase brokenCases[] = {
    {"not a zip", {}, "just some text, not a workbook", "not a zip"},
    {"empty file", {}, "", "not a zip"},
    {"older workbook or an encrypted one", {}, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'),
     "older Excel workbook (.xls) or a password-protected one"},
    {"relationship pointing out of the package",
     [] {
         return withPart(cells("<row/>"), "xl/_rels/workbook.xml.rels",
                         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                         R"(<Relationship Id="rId10" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="../../etc/passwd"/>)"
                         R"(</Relationships>)");
     },
     {}, "names no part"},
    {"zip without workbook", [] { return ZipParts{{"readme.txt", "hello"}}; }, {}, "no workbook part"},
    {"sheet part missing", [] { return withoutPart(cells("<row/>"), "xl/worksheets/sheet1.xml"); }, {},
     "xl/worksheets/sheet1.xml"},
    {"missing sheet part with a crafted name",
     [] {
         return withPart(cells("<row/>"), "xl/_rels/workbook.xml.rels",
                         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                         R"(<Relationship Id="rId10" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="a&#10;b)"
                             + QByteArray(300, 'x') + R"(.xml"/></Relationships>)");
     },
     {}, "the part xl/a?bxxx"},
    {"sheet number beyond the workbook", [] { return cells("<row/>"); }, {}, "no sheet number 3", 2},
    {"sheet without relationship",
     [] {
         auto parts = cells("<row/>");
         return withPart(parts, "xl/workbook.xml",
                         R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                         R"(<sheets><sheet name="Lost" sheetId="1" r:id="rId99"/></sheets></workbook>)");
     },
     {}, "names no part"},
    {"shared string index out of range", [] { return cells(R"(<row r="3"><c r="C3" t="s"><v>3</v></c></row>)"); },
     {}, "C3 refers to shared string 3, but the workbook has only 3"},
    {"shared string index far beyond any count",
     [] { return cells(R"(<row r="1"><c r="A1" t="s"><v>18446744073709551615</v></c></row>)"); }, {},
     "refers to shared string 18446744073709551615"},
    {"shared string index not a number", [] { return cells(R"(<row r="1"><c r="A1" t="s"><v>x</v></c></row>)"); },
     {}, "other than a number"},
    {"number cell without a number", [] { return cells(R"(<row r="2"><c r="B2"><v>12abc</v></c></row>)"); }, {},
     "B2 is a number cell"},
    {"reference beyond the last column", [] { return cells(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"); }, {},
     "malformed reference"},
    {"one long shared string named by every cell of a row",
     [] {
         // Index 3 names the string pushed below, the first after the three usual ones.
         FixtureWorkbook book = oneSheet(QByteArray("<row r=\"1\">") + QByteArray("<c t=\"s\"><v>3</v></c>").repeated(100) +
                                         "</row>");
         book.sharedStrings.push_back("<t>" + QByteArray(100000, 'x') + "</t>");
         return workbookParts(book);
     },
     {}, "row 1 of the sheet holds more than 8 million characters"},
    {"malformed XML", [] { return cells(R"(<row r="1"><c r="A1"><v>1</v></row>)"); }, {}, "not well-formed"},
    {"sheet cut short",
     [] { return withPart(cells("<row/>"), "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c><v>1"); },
     {}, "ends in the middle"},
    {"endless nesting", [] { return cells(nested(100000)); }, {}, "levels deep"},
    {"entity expansion",
     [] {
         // The document type declaration is refused as such, so the entities it defines are never
         // expanded.
         return withPart(cells("<row/>"), "xl/worksheets/sheet1.xml",
                         R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;">]>)"
                         R"(<worksheet><sheetData><row><c t="inlineStr"><is><t>&b;</t></is></c></row></sheetData></worksheet>)");
     },
     {}, "document type"},
    {"chart sheet chosen",
     [] {
         auto parts = cells("<row/>");
         // Keeps only a relationship of the chartsheet type, so sheet 0 is a chart and the reader
         // must say so.
         parts = withPart(parts, "xl/_rels/workbook.xml.rels",
                          R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                          R"(<Relationship Id="rId10" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="chartsheets/sheet1.xml"/>)"
                          R"(</Relationships>)");
         return withPart(parts, "xl/chartsheets/sheet1.xml", "<chartsheet/>");
     },
     {}, "chart"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BrokenWorkbooks, ::testing::ValuesIn(brokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(WorkbookFiles, PartsUnpackingBeyondTheirCapAreRefused)
{
    // 4096 spaces make both the sheet part and the shared strings part larger than 2048 bytes when
    // unpacked, yet well under 1 MiB.
    QByteArray padding(4096, ' ');
    FixtureWorkbook book = oneSheet(padding + R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    book.sharedStrings.push_back("<t>" + padding + "</t>");
    const QString path = write(workbookParts(book));

    const struct {
        const char* what;
        // In these cases the first number caps the unpacked sheet part and the second caps the
        // shared strings part. The third stays at 1 MiB throughout.
        workbook::ReadLimits limits;
        const char* message;
    } cases[] = {
        {"sheet", {2048, 1 << 20, 1 << 20}, "xl/worksheets/sheet1.xml unpacks to more than"},
        {"shared strings", {1 << 20, 2048, 1 << 20}, "xl/sharedStrings.xml unpacks to more than"},
    };
    // Each case lowers one cap to 2048 and leaves the others at 1 MiB, so the message must name
    // the part that went past it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            auto source = workbook::openSheet(path, 0, c.limits);
            Row row;
            while (source->next(row)) {
            }
            ADD_FAILURE() << "no error";
        } catch (const TabularError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Within the caps the same file reads.
    auto source = workbook::openSheet(path, 0, {1 << 20, 1 << 20, 1 << 20});
    EXPECT_EQ(describeRows(*source), DescribedRows({{"int:1"}}));
}

// The sheet's only cell is a number, so it never names a shared string. The test still fails if
// openWorkbookSheet returns, so the shared strings part must be unpacked, and checked against the
// cap, when the sheet is opened.
TEST_F(WorkbookFiles, ZipBombOfSharedStringsStopsAtTheDefaultCap)
{
    // 80 MiB of long attributes packs into well under a megabyte.
    QByteArray strings = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    // 80 attributes of 1 MiB each unpack to 80 MiB, more than the 64 MiB default cap. Because they
    // repeat, they deflate to a small file.
    strings += ("<x a=\"" + QByteArray(1 << 20, 'a') + "\"/>").repeated(80);
    strings += "</sst>";
    const QString path = write(withPart(cells(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"), "xl/sharedStrings.xml", strings));
    // Makes sure the test really uses a small file that unpacks large, and not just a large file.
    ASSERT_LT(QFile(path).size(), 1 << 20);
    try {
        openWorkbookSheet(path);
        FAIL() << "no error";
    } catch (const TabularError& e) {
        EXPECT_NE(std::string(e.what()).find("unpacks to more than 64 MiB"), std::string::npos) << e.what();
    }
}

} // namespace
