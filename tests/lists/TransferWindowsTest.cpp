// The import and export windows driven offscreen: the preview and the
// mapping the user corrects, the results box, the written file and its
// opening, and the two application menu commands.
#include "DesignerTestSupport.h"
#include "TestDatabase.h"

#include "ProgramFolder.h"
#include "TransferCommands.h"
#include "WindowCommands.h"
#include "ufrmExportData.h"
#include "ufrmImportData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace mox;

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Folders of prepared input files, fixed at build time by the MOX_TRANSFER_FIXTURES and
// MOX_WORKBOOK_FIXTURES definitions.
const QString Fixtures = QStringLiteral(MOX_TRANSFER_FIXTURES);
const QString WorkbookFixtures = QStringLiteral(MOX_WORKBOOK_FIXTURES);

// Each test points the program folder at the test database's folder and creates EMLPEOPLE. Its
// column order (ID, STATUS, EMAIL, FOLLOWUPDATE, FOLLOWUP, FIRSTNAME, NOTES) fixes the rows of the
// mapping table, the positional mapping and the exported header.
class TransferWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProgramFolder(db.programFolder());
        db.exec("CREATE TABLE EMLPEOPLE (ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, FOLLOWUPDATE DATEVALUE, "
                "FOLLOWUP INTEGERVALUE, FIRSTNAME STR30, NOTES MEMOFLD, CONSTRAINT PK_EMLPEOPLE PRIMARY KEY (ID))");
    }
    // Splits the results box into its lines, so a test can look for one message wherever it
    // appears.
    QStringList resultLines(const TfrmImportData& window) const
    {
        return window.cxResults->toPlainText().split(QLatin1Char('\n'));
    }

    test::TestDatabase db;
    // The tests read boxes.shown to check the message box that appears at the end of an import.
    test::AnsweredBoxes boxes;
    QTemporaryDir dir;
};

} // namespace

TEST_F(TransferWindows, ImportPreviewsTheFileAndImportsWithTheCorrectedMapping)
{
    // This address is already in the table, so the fixture line that carries it is reported and
    // skipped.
    db.exec("INSERT INTO EMLPEOPLE (ID, EMAIL) VALUES ('X', 'ben@example.com')");
    TfrmImportData window(db.dm());
    window.show();
    EXPECT_EQ(window.windowTitle(), "Import Data");
    EXPECT_EQ(window.lblTable->text(), "Select table to import to:");
    EXPECT_EQ(window.lblTable->buddy(), window.edtemlTable);
    EXPECT_GE(window.edtemlTable->findText("TBLSETUP"), 0);

    // The skip-registers box is disabled for TBLSETUP, and enabled and checked for EMLPEOPLE.
    window.edtemlTable->setCurrentText("TBLSETUP");
    EXPECT_FALSE(window.chkSkipRegisters->isEnabled());
    window.edtemlTable->setCurrentText("EMLPEOPLE");
    EXPECT_TRUE(window.chkSkipRegisters->isEnabled());
    EXPECT_TRUE(window.chkSkipRegisters->isChecked());

    // Replacing chooseFile makes Browse take this path without opening a dialog.
    window.chooseFile = [] { return Fixtures + "/quoted_semicolons.csv"; };
    window.btnBrowse->click();
    EXPECT_EQ(window.cbDelimiter->currentText(), "Semicolon"); // guessed
    EXPECT_EQ(window.lblDetected->text(), "Read as UTF-8");
    // The file has three columns and four data lines; the quoted semicolon and the CR LF both
    // survive into the preview cells.
    ASSERT_EQ(window.cxPreview->columnCount(), 3);
    EXPECT_EQ(window.cxPreview->horizontalHeaderItem(1)->text(), "FIRSTNAME");
    ASSERT_EQ(window.cxPreview->rowCount(), 4);
    EXPECT_EQ(window.cxPreview->item(0, 1)->text(), "Amy; the first");
    EXPECT_EQ(window.cxPreview->item(0, 2)->text(), "line one\r\nline two");

    // Proposed by name; the user then leaves the names out.
    const int first = 5; // FIRSTNAME's row in the mapping
    // Mapping row 5 is FIRSTNAME, matched by name to the file column of the same name, while row
    // 0, ID, gets a new identifier instead of a file column.
    EXPECT_EQ(window.cxMapping->item(first, 0)->text(), "FIRSTNAME");
    auto* box = qobject_cast<QComboBox*>(window.cxMapping->cellWidget(first, 1));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "FIRSTNAME");
    EXPECT_EQ(window.cxMapping->item(0, 1)->text(), "(new identifier)");
    box->setCurrentText("(not imported)");
    // Choosing (not imported) makes mapping() return -1 for that table column.
    EXPECT_EQ(window.mapping()[first], -1);

    // The four preview lines add up to the counts checked below: 1 imported, 2 empty and skipped,
    // and 1 already in the list.
    window.btnImport->click();
    const QStringList lines = resultLines(window);
    EXPECT_EQ(lines.first(), "Row 5: ben@example.com is already in the list; skipped.");
    EXPECT_TRUE(lines.contains("Import finished: 1 rows imported."));
    EXPECT_TRUE(lines.contains("Empty rows skipped: 2"));
    EXPECT_TRUE(lines.contains("Addresses already in the list: 1"));
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(boxes.shown.last().instruction, "Import finished: 1 rows imported.");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMLPEOPLE WHERE FIRSTNAME IS NULL AND NOTES = 'plain'").toInt(), 0);
    // The imported row has FIRSTNAME null because that column was left out of the mapping.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMLPEOPLE WHERE EMAIL = 'amy@example.com' AND FIRSTNAME IS NULL")
                  .toInt(),
              1);
}

// With the names line switched off, every line is data and the headers read Column 1, Column 2 and
// so on.
TEST_F(TransferWindows, ImportWithoutNamesLineAndAnotherEncoding)
{
    TfrmImportData window(db.dm());
    window.edtemlTable->setCurrentText("EMLPEOPLE");
    window.chkNames->setChecked(false);
    window.setSourceFile(Fixtures + "/cp1251.csv");
    EXPECT_EQ(window.lblDetected->text(), "Read as Windows-1251");
    ASSERT_EQ(window.cxPreview->rowCount(), 2);
    EXPECT_EQ(window.cxPreview->horizontalHeaderItem(0)->text(), "Column 1");
    EXPECT_EQ(window.cxPreview->item(0, 1)->text(), "Иван");
    // By position, EMAIL (third table column) would take the dates: correct it.
    window.mapColumn("STATUS", -1);
    window.mapColumn("EMAIL", 0);
    window.mapColumn("FIRSTNAME", 1);
    window.mapColumn("FOLLOWUPDATE", 2);
    window.btnImport->click();
    EXPECT_TRUE(resultLines(window).contains("Import finished: 2 rows imported."))
        << window.cxResults->toPlainText().toStdString();
    // The Cyrillic name arrives intact, so the file was decoded as Windows-1251 before the rows
    // were stored.
    EXPECT_EQ(db.scalar("SELECT FIRSTNAME FROM EMLPEOPLE WHERE EMAIL = 'olga@example.ru'").toString().trimmed(),
              "Ольга Петрова");

    // Latin-1 chosen instead: the same bytes read as Western letters.
    window.cbEncoding->setCurrentIndex(1);
    // Changing the encoding rereads the file; index 1 reads as Latin-1, and the preview now holds
    // the same bytes as Western letters.
    EXPECT_EQ(window.lblDetected->text(), "Read as Latin-1");
    EXPECT_EQ(window.cxPreview->item(0, 1)->text(), QString::fromLatin1("\xC8\xE2\xE0\xED"));
}

// A workbook source enables the sheet box and disables the delimiter box.
TEST_F(TransferWindows, WorkbookSourceOffersItsSheets)
{
    TfrmImportData window(db.dm());
    window.edtemlTable->setCurrentText("EMLPEOPLE");
    window.setSourceFile(WorkbookFixtures + "/people.xlsx");
    EXPECT_TRUE(window.cbSheet->isEnabled());
    EXPECT_FALSE(window.cbDelimiter->isEnabled());
    EXPECT_EQ(window.cbSheet->count(), 2);
    ASSERT_EQ(window.cxPreview->rowCount(), 3);
    // Workbook dates and Booleans appear in the same text forms cellText writes: day first, and
    // False.
    EXPECT_EQ(window.cxPreview->item(0, 2)->text(), "15/3/2024");
    EXPECT_EQ(window.cxPreview->item(1, 4)->text(), "False");
    // The second sheet has a single line, which is taken as the names line, so no data rows remain
    // and its text becomes the header.
    window.cbSheet->setCurrentIndex(1);
    EXPECT_EQ(window.cxPreview->rowCount(), 0); // its one line is the names line
    EXPECT_EQ(window.cxPreview->horizontalHeaderItem(0)->text(), "kept apart");
}

// 2000 addresses under an EMAIL header make the import run long enough to be cancelled midway.
TEST_F(TransferWindows, CancelKeepsTheRowsImportedAndSaysHowMany)
{
    QByteArray csv = "EMAIL\n";
    for (int i = 0; i < 2000; ++i)
        csv += "p" + QByteArray::number(i) + "@example.com\n";
    const QString path = dir.filePath("many.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv);
    f.close();

    TfrmImportData window(db.dm());
    window.show();
    window.edtemlTable->setCurrentText("EMLPEOPLE");
    window.setSourceFile(path);
    // Pressed as soon as the import lets the window handle its events.
    QTimer::singleShot(0, window.btnCancel, [&] {
        EXPECT_TRUE(window.btnCancel->isVisible());
        EXPECT_FALSE(window.btnClose->isEnabled());
        window.btnCancel->click();
    });
    window.btnImport->click();
    // The count in the message matches the rows left in the table, so cancelling keeps what was
    // already imported; 256 is the count expected when the cancel takes effect.
    EXPECT_TRUE(resultLines(window).contains("Import cancelled: 256 rows imported before that."))
        << window.cxResults->toPlainText().toStdString();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMLPEOPLE").toInt(), 256);
    // Afterwards Cancel is hidden and Close is enabled again.
    EXPECT_FALSE(window.btnCancel->isVisible());
    EXPECT_TRUE(window.btnClose->isEnabled());
}

TEST_F(TransferWindows, ExportWritesIntoTheExportsFolderAndOpensTheFile)
{
    db.exec("INSERT INTO EMLPEOPLE (ID, EMAIL, FIRSTNAME) VALUES ('X', 'ann@example.com', 'Ann')");
    // Removing Exports first shows that creating the window makes the folder again.
    QDir(db.programFolder()).rmdir("Exports");
    TfrmExportdata window(db.dm());
    EXPECT_EQ(window.windowTitle(), "Export Data");
    EXPECT_EQ(window.lblTable->text(), "Select table to export:");
    EXPECT_TRUE(QDir(db.programFolder() + "Exports").exists());
    EXPECT_GE(window.edtemlTable->findText("TBLSETUP"), 0);

    QString proposed, opened;
    const QString target = dir.filePath("people.csv");
    window.chooseFile = [&](const QString& p, const QString&) {
        proposed = p;
        return target;
    };
    window.openFile = [&](const QString& path) { opened = path; };
    // With no table chosen, Export returns before asking for a file, so proposed stays empty.
    window.btnExport->click(); // no table chosen: nothing happens
    EXPECT_TRUE(proposed.isEmpty());

    window.edtemlTable->setCurrentText("EMLPEOPLE");
    window.cbDelimiter->setCurrentText("Semicolon");
    window.btnExport->click();
    // The proposed name is the table name inside Exports with the format's extension. The
    // concatenation relies on programFolder() ending with a separator.
    EXPECT_EQ(proposed, db.programFolder() + "Exports/EMLPEOPLE.csv");
    EXPECT_EQ(opened, target);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Every column is written in table order, with null values as empty fields, the chosen
    // semicolon between fields and CR LF after each record.
    EXPECT_EQ(f.readAll(), "ID;STATUS;EMAIL;FOLLOWUPDATE;FOLLOWUP;FIRSTNAME;NOTES\r\nX;;ann@example.com;;;Ann;\r\n");
    EXPECT_EQ(window.lblResult->text(), "1 rows of EMLPEOPLE written to " + target);

    // Format index 2 is HTML, so the delimiter box is disabled and the proposed name ends in
    // .html.
    window.cbFormat->setCurrentIndex(2);
    EXPECT_FALSE(window.cbDelimiter->isEnabled());
    window.btnExport->click();
    EXPECT_EQ(proposed, db.programFolder() + "Exports/EMLPEOPLE.html");
}

// Both commands must sit on the application menu page, pause the check timer and carry a callable
// open action.
TEST(TransferCommandsTest, BothEntriesSitInTheApplicationMenuAndPauseTheTimer)
{
    WindowCommands commands;
    registerTransferCommands(commands);
    for (const char* id : {"File_ExportData", "File_ImportData"}) {
        const WindowCommand* c = commands.find(QLatin1String(id));
        ASSERT_NE(c, nullptr) << id;
        EXPECT_EQ(c->page, kApplicationMenu);
        EXPECT_TRUE(c->pausesCheckTimer);
        EXPECT_TRUE(bool(c->open));
    }
    EXPECT_EQ(commands.find("File_ExportData")->caption, "Export Data...");
    EXPECT_EQ(commands.find("File_ImportData")->caption, "Import Data...");
}
