// Writing workbooks: every cell type written and read back as the same
// value, the header in bold, and writes that cannot succeed reported as
// TabularError without leaving a file behind.
#include "WorkbookFixture.h"
#include "WorkbookReader.h"
#include "WorkbookTestSupport.h"
#include "WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mox;
using namespace mox::test;

namespace {

// Each test gets its own QTemporaryDir, which is created with the fixture and deleted with its
// contents when the fixture is destroyed after the test.
class WrittenWorkbooks : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

// The header comes back as eight text cells and each data row as its readBack list. A row reads
// back without its trailing empty cells, so the last case's seven empty cells vanish. An empty
// cell that comes before a filled one still reads back as null.
TEST_F(WrittenWorkbooks, EveryCellTypeReadsBackAsWritten)
{
    const QString path = dir.filePath("out.xlsx");
    auto sink = createWorkbook(path, "People");
    sink->writeHeader({"Text", "Whole", "Real", "Flag", "Day", "Moment", "Empty", "Last"});
    const struct {
        Row row;
        // readBack is the describeCell form expected from the reader. Here 1 << 60 is beyond what
        // a double holds exactly and comes back as text, and the whole double 0.0 comes back as
        // int:0.
        std::vector<std::string> readBack;
    } cases[] = {
        {{QString("Zoë <b>&amp;</b> \"q\""), qlonglong(42), 3.25, true, QDate(2024, 2, 29),
          QDateTime(QDate(2023, 3, 15), QTime(13, 45, 30)), Cell(), QString("end")},
         {"text:Zoë <b>&amp;</b> \"q\"", "int:42", "real:3.25", "bool:true", "date:2024-02-29",
          "datetime:2023-03-15 13:45:30.000", "null", "text:end"}},
        // Dates on both sides of the 1900 system's phantom 29 February.
        {{QString("x"), qlonglong(-7), -0.5, false, QDate(1900, 1, 15), QDateTime(QDate(1900, 3, 1), QTime(6, 0))},
         {"text:x", "int:-7", "real:-0.5", "bool:false", "date:1900-01-15", "datetime:1900-03-01 06:00:00.000"}},
        // What a number or date cell cannot hold exactly is kept as text.
        {{QString("line\nbreak\ttab\x01" "ctl"), qlonglong(1) << 60, 0.0, Cell(), QDate(1850, 7, 4)},
         {"text:line\nbreak\ttab\x01" "ctl", "text:1152921504606846976", "int:0", "null", "text:4/7/1850"}},
        {{QString("_x0041_ stays"), Cell(), Cell(), Cell(), Cell(), Cell(), Cell(), Cell()}, {"text:_x0041_ stays"}},
    };
    for (const auto& c : cases)
        sink->writeRow(c.row);
    sink->finish();
    // No path + ".part" file may remain once finish has returned.
    EXPECT_FALSE(QFile::exists(path + ".part"));

    EXPECT_EQ(workbookSheetNames(path), QStringList({"People"}));
    auto source = openWorkbookSheet(path);
    DescribedRows expected{{"text:Text", "text:Whole", "text:Real", "text:Flag", "text:Day", "text:Moment",
                            "text:Empty", "text:Last"}};
    for (const auto& c : cases)
        expected.push_back(c.readBack);
    const DescribedRows read = describeRows(*source);
    // ASSERT stops the test before the loop can index past the shorter list. The message gives i +
    // 1, the 1-based sheet row, with the header as row 1.
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i], expected[i]) << "row " << i + 1;
}

TEST_F(WrittenWorkbooks, HeaderRowIsBold)
{
    const QString path = dir.filePath("bold.xlsx");
    auto sink = createWorkbook(path, "Sheet");
    sink->writeHeader({"EMAIL"});
    sink->writeRow({QString("a@example.com")});
    sink->finish();

    const QString sheet = QString::fromUtf8(readZipPart(path, "xl/worksheets/sheet1.xml"));
    const QString styles = QString::fromUtf8(readZipPart(path, "xl/styles.xml"));
    const auto styleOf = [&](const QString& ref) {
        // Finds the first cell element for ref and returns its s attribute. A cell with no s gives
        // an empty capture, which toInt turns into 0, the first style; a missing cell gives -1.
        const auto m = QRegularExpression("<c r=\"" + ref + "\"(?: s=\"(\\d+)\")?").match(sheet);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    const auto boldFont = [&](int xf) {
        // Splitting the cellXfs section on "<xf " and dropping the text before the first gives one
        // entry per style, indexed like the s attribute. That entry's fontId then picks a font the
        // same way, and the font counts as bold when it holds <b/>.
        const QString cellXfs = styles.section("<cellXfs", 1).section("</cellXfs>", 0, 0);
        const QStringList xfs = cellXfs.split("<xf ").mid(1);
        if (xf < 0 || xf >= xfs.size())
            return false;
        const int font = QRegularExpression("fontId=\"(\\d+)\"").match(xfs[xf]).captured(1).toInt();
        const QStringList fonts = styles.section("<fonts", 1).section("</fonts>", 0, 0).split("<font>").mid(1);
        return font < fonts.size() && fonts[font].contains("<b/>");
    };
    EXPECT_TRUE(boldFont(styleOf("A1"))) << sheet.toStdString();
    EXPECT_FALSE(boldFont(styleOf("A2")));
}

TEST_F(WrittenWorkbooks, SheetNamesAreMadeAcceptable)
{
    EXPECT_EQ(workbook::usableSheetName("EMLPEOPLE"), "EMLPEOPLE");
    EXPECT_EQ(workbook::usableSheetName("a/b:c*d?[e]\\"), "a_b_c_d__e__");
    EXPECT_EQ(workbook::usableSheetName("'quoted'"), "quoted");
    EXPECT_EQ(workbook::usableSheetName("  "), "Sheet1");
    EXPECT_EQ(workbook::usableSheetName(QString(40, 'x')).size(), 31);

    const QString path = dir.filePath("named.xlsx");
    auto sink = createWorkbook(path, "Sales/2024: Q1*");
    sink->finish();
    // createWorkbook applies the same rules to the name it is given, and the space inside the name
    // is kept.
    EXPECT_EQ(workbookSheetNames(path), QStringList({"Sales_2024_ Q1_"}));
}

TEST_F(WrittenWorkbooks, FailedWritesReportAndLeaveNoFile)
{
    const struct {
        const char* what;
        QString path;
        std::function<void(RowSink&)> write;
        const char* message;
    } cases[] = {
        {"text longer than a cell holds", dir.filePath("long.xlsx"),
         [](RowSink& s) { s.writeRow({QString(32768, 'x')}); }, "Row 1, column 1"},
        {"more columns than a sheet has", dir.filePath("wide.xlsx"), [](RowSink& s) { s.writeRow(Row(16385)); },
         "at most 16384 columns"},
        {"more rows than a sheet has", dir.filePath("tall.xlsx"),
         [](RowSink& s) {
             s.writeHeader({"A"});
             // With the header this makes 1048577 rows, one more than the limit. The case before
             // writes 16385 cells, one past 16384 columns.
             for (int i = 0; i < 1048576; ++i)
                 s.writeRow({});
         },
         "at most 1048576 rows"},
        {"folder that does not exist", dir.filePath("missing/folder/out.xlsx"), [](RowSink& s) { s.finish(); },
         "cannot be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            auto sink = createWorkbook(c.path, "Sheet");
            // The last case calls finish inside write, so its error comes from there and the
            // finish after it is never reached.
            c.write(*sink);
            sink->finish();
            ADD_FAILURE() << "no error";
        } catch (const TabularError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // The sink lives inside the try block, so it has been destroyed by now whether the write
        // threw or not.
        EXPECT_FALSE(QFile::exists(c.path));
        EXPECT_FALSE(QFile::exists(c.path + ".part"));
    }
}

TEST_F(WrittenWorkbooks, AnOlderFileIsReplacedOnlyWhenTheNewOneIsComplete)
{
    const QString path = dir.filePath("kept.xlsx");
    {
        auto sink = createWorkbook(path, "Old");
        sink->writeRow({QString("old")});
        sink->finish();
    }
    {
        // Abandoned half-way, as when an export fails on a row.
        auto sink = createWorkbook(path, "New");
        sink->writeRow({QString("new")});
    }
    // The second sink was destroyed without finish, so the file from the first must still read
    // back unchanged.
    auto old = openWorkbookSheet(path);
    EXPECT_EQ(describeRows(*old), DescribedRows({{"text:old"}}));
    {
        auto sink = createWorkbook(path, "New");
        sink->writeRow({QString("new")});
        sink->finish();
    }
    auto fresh = openWorkbookSheet(path);
    EXPECT_EQ(describeRows(*fresh), DescribedRows({{"text:new"}}));
}

} // namespace
