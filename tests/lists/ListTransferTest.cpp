// Import into and export from tables of a real database: the fixture files
// of every format, the key rule, duplicate and refused rows, the registers,
// batches, cancelling, and an export read back into an empty copy.
#include "ListExport.h"
#include "ListImport.h"
#include "Query.h"
#include "TestDatabase.h"
#include "Transaction.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mox;

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Directories of the fixture files, fixed at build time through the MOX_TRANSFER_FIXTURES and
// MOX_WORKBOOK_FIXTURES macros; the workbook fixtures live in a directory of their own.
const QString Fixtures = QStringLiteral(MOX_TRANSFER_FIXTURES);
const QString WorkbookFixtures = QStringLiteral(MOX_WORKBOOK_FIXTURES);

// The one definition of both people tables, with %1 replaced by the table name so that each copy
// gets its own primary key name. EMLPEOPLE and EMLCOPY are therefore alike, so an export of one
// can be read into the other and compared row for row. The refused-value test relies on FIRSTNAME
// holding 30 characters and SCORE being DECIMAL(9,2).
const char* PeopleColumns = "(ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, FOLLOWUPDATE DATEVALUE, "
                            "FOLLOWUP INTEGERVALUE, FIRSTNAME STR30, JOINED DATEVALUE, SCORE DECIMAL(9,2), "
                            "ACTIVE \"BOOLEAN\", NOTES MEMOFLD, CONSTRAINT PK_%1 PRIMARY KEY (ID))";

// One database serves the whole suite and its tables are created once. Each test starts from empty
// tables because SetUp deletes their rows. Tests that loop over cases call SetUp themselves
// between cases.
class ListTransfer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both people tables are made once per suite, before any test runs, and the database is
        // deleted once after the last test.
        db = new test::TestDatabase;
        createPeopleTable(QStringLiteral("EMLPEOPLE"));
        createPeopleTable(QStringLiteral("EMLCOPY"));
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    static void createPeopleTable(const QString& name)
    {
        // The unique index on EMAIL makes a second row with the same address impossible at the
        // database level. The FOLLOWUPDATE index only mirrors the shape of a real list table.
        db->exec(QStringLiteral("CREATE TABLE %1 ").arg(name) + QString::fromLatin1(PeopleColumns).arg(name));
        db->exec(QStringLiteral("CREATE UNIQUE INDEX IDX_%1_01 ON %1 (EMAIL)").arg(name));
        db->exec(QStringLiteral("CREATE INDEX IDX_%1_02 ON %1 (FOLLOWUPDATE)").arg(name));
    }
    void SetUp() override
    {
        // Empties the people tables and the three registers before every test. TBLAUTORESPONSE
        // loses its rows but not its generator, so the generator test works from the generator's
        // current value rather than from a fixed number.
        for (const char* table : {"EMLPEOPLE", "EMLCOPY", "TBLBOUNCEEMAIL", "TBLREMOVAL", "TBLAUTORESPONSE"})
            db->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }

    // Describes a table inside a read-committed, no-wait transaction of its own. The import,
    // export and key-rule tests all start from this description.
    static TransferTable describe(const QString& name)
    {
        Transaction t(db->dm().dbFBAuto, TransactionKind::ReadCommittedNoWait);
        return describeTransferTable(t, name);
    }

    // Imports the file into the table, matching columns as the dialog
    // proposes; keeps the results lines.
    ImportStatistics import(const QString& table, ImportSourceSettings settings, ImportOptions options = {})
    {
        // Runs the same steps the dialog does: describe the target, open the source, propose a
        // mapping, then import. In matchColumns the third argument gives the source column count.
        // The column test shows it is used when matching by position without names. Every file
        // imported through here has a names line.
        const TransferTable target = describe(table);
        ImportSource source = openImportSource(settings);
        const ColumnMapping mapping = matchColumns(target, source.names, 16);
        ImportObserver observer;
        // Each message the importer reports is kept in `lines`, in order, so that tests can
        // compare the exact wording and row numbers.
        observer.report = [this](const QString& line) { lines.append(line); };
        return importRows(db->dm().dbFBAuto, target, source, mapping, options, observer);
    }

    // Builds import settings whose format comes from the file's extension through
    // sourceFormatOfFile. Delimiter and encoding apply to delimited text. `names` says whether the
    // first line holds column names. The defaults are a comma, UTF-8 and a names line.
    static ImportSourceSettings file(const QString& path, QChar delimiter = QLatin1Char(','),
                                 TextEncoding encoding = TextEncoding::Utf8, bool names = true)
    {
        ImportSourceSettings settings;
        settings.path = path;
        settings.format = sourceFormatOfFile(path);
        settings.delimited = {delimiter, encoding};
        settings.firstLineNames = names;
        return settings;
    }

    // The rows of a query, each cell as text (trimmed), joined by "|".
    static QStringList rows(const QString& sql)
    {
        // Reads in a transaction of its own that is rolled back at the end, so the check writes
        // nothing.
        Transaction t(db->dm().dbFBAuto, TransactionKind::ReadCommittedNoWait);
        t.start();
        Query q(db->dm().dbFBAuto, t);
        q.setSql(sql);
        q.exec();
        QStringList result;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const QVariant v = q.field(i).value();
                cells.append(v.isNull() ? QStringLiteral("<null>")
                             : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                              : v.toString().trimmed());
            }
            result.append(cells.join(QLatin1Char('|')));
        }
        t.rollback();
        return result;
    }

    void insertPerson(const QString& id, const QString& email)
    {
        // Inserts a person with only ID and EMAIL set; every other column is left NULL.
        db->exec(QStringLiteral("INSERT INTO EMLPEOPLE (ID, EMAIL) VALUES ('%1', '%2')").arg(id, email));
    }

    QString writeFile(const QByteArray& bytes, const QString& name = QStringLiteral("in.csv"))
    {
        // Writes into this test's temporary directory. The default name is in.csv, so a second
        // call without a name truncates and reuses the same file, because QIODevice::WriteOnly on
        // a QFile truncates.
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // `db` is shared by every test. `dir` and `lines` belong to the fixture object, which gtest
    // creates afresh for each test, so every test gets a new temporary directory and an empty
    // message list.
    static test::TestDatabase* db;
    QTemporaryDir dir;
    QStringList lines;
};
test::TestDatabase* ListTransfer::db = nullptr;

// An ID made by the importer is 36 characters long: upper-case hex in groups of 8-4-4-4-12, joined
// by dashes. Tests use the pattern to prove that an ID was not taken from the file.
const QRegularExpression FreshId(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

} // namespace

// The offered table names include the program's own tables but not the system ones named RDB$, and
// they come back sorted.
TEST_F(ListTransfer, TablesOfferedAndTheirKeyRules)
{
    Transaction t(db->dm().dbFBAuto, TransactionKind::ReadCommittedNoWait);
    const QStringList names = userTableNames(t);
    for (const char* name : {"EMLCOPY", "EMLPEOPLE", "TBLAUTORESPONSE", "TBLSETUP", "TBLBOUNCEEMAIL", "TBLREMOVAL"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(names.contains(QStringLiteral("RDB$RELATIONS")));
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);

    // For each table: where its key comes from, the generator name (empty unless the key comes
    // from a generator), and whether it counts as an e-mail list table.
    struct Case {
        const char* table;
        KeySource key;
        const char* generator;
        bool list;
    };
    const Case cases[] = {
        {"EMLPEOPLE", KeySource::FreshId, "", true},
        {"TBLAUTORESPONSE", KeySource::Generator, "GEN_AUTORESPONSE", false},
        {"TBLRESPONDER", KeySource::Generator, "GEN_RESPONDER", false},
        {"TBLAUTOEXTRACT", KeySource::Generator, "GEN_AUTOEXTRACT", false},
        {"TBLREMOVAL", KeySource::FreshId, "", false},
        {"TBLEMAILHISTORY", KeySource::FreshId, "", false},
        // Keys that carry data or numbers come from the file.
        {"TBLBOUNCEEMAIL", KeySource::FromFile, "", false},
        {"TBLSETUP", KeySource::FromFile, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const TransferTable table = describe(QLatin1String(c.table));
        EXPECT_EQ(table.keySource, c.key);
        EXPECT_EQ(table.generator, QLatin1String(c.generator));
        EXPECT_EQ(table.listTable, c.list);
    }
    // A name that is not exactly an existing table is refused with TransferError, and so is a real
    // table name with a statement appended to it.
    EXPECT_THROW(describe(QStringLiteral("NOSUCHTABLE")), TransferError);
    EXPECT_THROW(describe(QStringLiteral("EMLPEOPLE; DROP TABLE EMLCOPY")), TransferError);
}

TEST_F(ListTransfer, ColumnsMatchByNameWithoutRegardToCaseBlanksAndWordSeparators)
{
    const TransferTable table = describe(QStringLiteral("EMLPEOPLE"));
    // " e mail" matches EMAIL once blanks and case are ignored, and "joined " matches JOINED.
    // "other" matches nothing. ID is named in the file but still maps to -1, because EMLPEOPLE's
    // key is made fresh.
    const ColumnMapping byName = matchColumns(table, {" e mail", "ID", "First Name", "other", "joined "}, 5);
    EXPECT_EQ(byName[table.columnIndex("EMAIL")], 0);
    EXPECT_EQ(byName[table.columnIndex("ID")], -1); // made fresh, never taken from the file
    EXPECT_EQ(byName[table.columnIndex("FIRSTNAME")], 2);
    EXPECT_EQ(byName[table.columnIndex("JOINED")], 4);
    EXPECT_EQ(byName[table.columnIndex("STATUS")], -1);
    // Dashes, underscores and full stops are ignored as well, so "E-Mail", "first_name" and
    // "Joined." still find their columns.
    const ColumnMapping separated = matchColumns(table, {"E-Mail", "first_name", "Joined."}, 3);
    EXPECT_EQ(separated[table.columnIndex("EMAIL")], 0);
    EXPECT_EQ(separated[table.columnIndex("FIRSTNAME")], 1);
    EXPECT_EQ(separated[table.columnIndex("JOINED")], 2);
    // Without names, by position.
    const ColumnMapping byPlace = matchColumns(table, {}, 3);
    // Worked example with three source columns and no names. ID stays -1 because its key is made
    // fresh, STATUS takes source column 1 and EMAIL takes column 2. The other seven columns get
    // -1, because there is no source column for them.
    EXPECT_EQ(byPlace, ColumnMapping({-1, 1, 2, -1, -1, -1, -1, -1, -1, -1}));
    // A name that is given is kept. A blank name, or a column beyond the names line (the row here
    // has three cells), is labelled "Column n", counting from 1.
    EXPECT_EQ(sourceColumnLabels({"A", ""}, {Row(3)}), QStringList({"A", "Column 2", "Column 3"}));
}

TEST_F(ListTransfer, FixtureFilesOfEveryKindLandInTheDatabase)
{
    // `imported` and `empty` are the expected counters; `rows` is the expected table content after
    // the import, ordered by address.
    struct Case {
        const char* name;
        ImportSourceSettings settings;
        QStringList columns; // the mapping, when the file has no names line
        qint64 imported;
        qint64 empty;
        QStringList rows;
    };
    const QString select = QStringLiteral("SELECT EMAIL, FIRSTNAME, JOINED, SCORE, ACTIVE, NOTES FROM EMLPEOPLE "
                                          "ORDER BY EMAIL");
    const Case cases[] = {
        {"UTF-8 with BOM",
         file(Fixtures + "/utf8_bom.csv"),
         {},
         2,
         1,
         {"jovan@example.org|Јован €|2024-12-01|1234.75|0|<null>", "zoya@example.com|Зоя «Zoe»|2024-04-03|12.5|1|<null>"}},
        {"Windows-1251 without names",
         file(Fixtures + "/cp1251.csv", QLatin1Char(';'), TextEncoding::Windows1251, false),
         {"EMAIL", "FIRSTNAME", "JOINED"},
         2,
         0,
         {"ivan@example.ru|Иван|2024-03-15|<null>|0|<null>",
          "olga@example.ru|Ольга Петрова|2000-01-01|<null>|0|<null>"}},
        {"semicolons with quoted delimiters and line breaks",
         file(Fixtures + "/quoted_semicolons.csv", QLatin1Char(';')),
         {},
         2,
         2,
         {"amy@example.com|Amy; the first|<null>|<null>|0|line one\r\nline two",
          "ben@example.com|Ben \"Benny\" Bo|<null>|<null>|0|plain"}},
        {"workbook as a spreadsheet program saves it",
         file(WorkbookFixtures + "/people.xlsx"),
         {},
         3,
         0,
         {"ann@example.com|Ann|2024-03-15|12|1|<null>", "bob@example.com|Bob|2000-01-01|7.5|0|<null>",
          "cy@example.com|Cy|1900-01-01|<null>|1|<null>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case shares one test, so the tables and the message list are reset by hand before
        // each case.
        SetUp();
        lines.clear();
        const TransferTable target = describe(QStringLiteral("EMLPEOPLE"));
        ImportSource source = openImportSource(c.settings);
        ColumnMapping mapping = matchColumns(target, source.names, 0);
        // Files without a names line get their mapping built by hand: target column c.columns[i]
        // takes source column i, and all the others get -1. For the Windows-1251 file this means
        // EMAIL from column 0, FIRSTNAME from 1 and JOINED from 2.
        if (!c.columns.isEmpty()) {
            mapping.assign(target.columns.size(), -1);
            for (int i = 0; i < c.columns.size(); ++i)
                mapping[target.columnIndex(c.columns[i])] = i;
        }
        ImportObserver observer;
        observer.report = [this](const QString& line) { lines.append(line); };
        const ImportStatistics s = importRows(db->dm().dbFBAuto, target, source, mapping, {}, observer);
        EXPECT_EQ(s.imported, c.imported);
        EXPECT_EQ(s.emptySkipped, c.empty);
        // No fixture may produce any message; on failure the messages are printed.
        EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        EXPECT_EQ(rows(select), c.rows);
        // Every key must have been made by the importer, whatever the file held.
        for (const QString& id : rows("SELECT ID FROM EMLPEOPLE"))
            EXPECT_TRUE(FreshId.match(id).hasMatch()) << id.toStdString();
    }
}

TEST_F(ListTransfer, CsvIntoAListTableFreshIdsAndDuplicatesSkipped)
{
    // This address already in the table makes file row 4 a duplicate of an existing row.
    insertPerson("OLD-1", "kept@example.com");
    const QString path = writeFile("ID,EMAIL,FIRSTNAME,STATUS\r\n"
                                   "FROM-FILE-1,one@example.com,One,0\r\n"
                                   "\r\n"
                                   "FROM-FILE-2,kept@example.com,Again,0\r\n"
                                   "FROM-FILE-3,two@example.com,Two,1\r\n"
                                   ",one@example.com,Twice in the file,0\r\n"
                                   ",three@example.com,Three,2\r\n");
    // Row numbers count the names line as row 1. Row 2 (one) is imported and row 3 is empty. Row 4
    // (kept) is already in the table, row 5 (two) is imported, row 6 repeats row 2's address, and
    // row 7 (three) is imported. That makes 6 rows read, 3 imported, 1 empty and 2 duplicates.
    const ImportStatistics s = import("EMLPEOPLE", file(path));
    EXPECT_EQ(s.rowsRead, 6);
    EXPECT_EQ(s.imported, 3);
    EXPECT_EQ(s.emptySkipped, 1);
    EXPECT_EQ(s.duplicates, 2);
    EXPECT_EQ(lines, QStringList({"Row 4: kept@example.com is already in the list; skipped.",
                                  "Row 6: one@example.com is already in the list; skipped."}));
    EXPECT_EQ(rows("SELECT EMAIL, FIRSTNAME, STATUS FROM EMLPEOPLE ORDER BY EMAIL"),
              QStringList({"kept@example.com|<null>|<null>", "one@example.com|One|0", "three@example.com|Three|2",
                           "two@example.com|Two|1"}));
    // The three new keys are all fresh and all different, so none of the FROM-FILE values from the
    // ID column was used.
    const QStringList ids = rows("SELECT ID FROM EMLPEOPLE WHERE ID <> 'OLD-1'");
    ASSERT_EQ(ids.size(), 3);
    for (const QString& id : ids)
        EXPECT_TRUE(FreshId.match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 3);
}

TEST_F(ListTransfer, AddressesCheckedAndRegistersKeepRemovedPeopleOut)
{
    db->exec("INSERT INTO TBLBOUNCEEMAIL (EMAIL) VALUES ('bounced@example.com')");
    db->exec("INSERT INTO TBLREMOVAL (ID, EMAIL) VALUES ('R1', 'Removed@Example.com')");
    const QByteArray csv = "EMAIL\n"
                           "good@example.com\n"
                           "no at sign\n"
                           "bounced@example.com\n"
                           "removed@example.com\n"
                           "two@@example.com\n"
                           "  padded@example.com  \n";
    // Worked through: good is imported (row 2). "no at sign" (row 3) and "two@@" (row 6) are bad
    // addresses. The bounced (row 4) and removed (row 5) addresses are in the registers. The
    // padded address (row 7) is imported with its blanks trimmed. That gives 2 imported, 2 bad and
    // 2 in registers.
    ImportStatistics s = import("EMLPEOPLE", file(writeFile(csv)));
    EXPECT_EQ(s.imported, 2);
    EXPECT_EQ(s.badAddresses, 2);
    EXPECT_EQ(s.inRegisters, 2);
    EXPECT_EQ(lines, QStringList({"Row 3: \"no at sign\" is not an e-mail address; not imported.",
                                  "Row 4: bounced@example.com is in the bounced or removal register; skipped.",
                                  "Row 5: removed@example.com is in the bounced or removal register; skipped.",
                                  "Row 6: \"two@@example.com\" is not an e-mail address; not imported."}));
    EXPECT_EQ(rows("SELECT EMAIL FROM EMLPEOPLE ORDER BY EMAIL"),
              QStringList({"good@example.com", "padded@example.com"}));

    // With the box cleared, the registers do not keep them out.
    SetUp();
    db->exec("INSERT INTO TBLBOUNCEEMAIL (EMAIL) VALUES ('bounced@example.com')");
    ImportOptions all;
    all.skipRegisters = false;
    s = import("EMLPEOPLE", file(writeFile(csv)), all);
    // With registers ignored, four rows go in: good, bounced, removed and padded. The two bad
    // addresses are still refused.
    EXPECT_EQ(s.imported, 4);
    EXPECT_EQ(s.inRegisters, 0);
}

TEST_F(ListTransfer, RefusedValuesAreReportedAndTheRestOfTheBatchStays)
{
    // One batch of everything: the refused rows must not take the good
    // ones with them.
    const QByteArray csv = "EMAIL,JOINED,SCORE,ACTIVE,FIRSTNAME\n"
                           "a@example.com,1/2/2024,1.5,True,A\n"
                           "b@example.com,31/2/2024,1,False,B\n"
                           "c@example.com,2024-02-01,12\x2C" "5,1,C\n"
                           "d@example.com,,,maybe,D\n"
                           "e@example.com,,,," + QByteArray(31, 'x') + "\n"
                           "f@example.com,,99999999999,,F\n"
                           "g@example.com,,,,G\n";
    // Row by row: a is imported, and 1/2/2024 is read day first as 2024-02-01. b has no 31
    // February. In c the \x2C is a comma, so SCORE gets 12 and ACTIVE gets "5". d has "maybe" for
    // a boolean. e has 31 characters for 30. f passes the importer's checks but SCORE overflows
    // DECIMAL(9,2), so the database refuses it. g is imported with NULLs. That makes 2 imported
    // and 5 refused.
    const ImportStatistics s = import("EMLPEOPLE", file(writeFile(csv)));
    EXPECT_EQ(s.imported, 2);
    EXPECT_EQ(s.refused, 5);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "Row 3: JOINED: \"31/2/2024\" is not a date (d/m/yyyy or yyyy-mm-dd); not imported.");
    EXPECT_EQ(lines[1], "Row 4: ACTIVE: \"5\" is not True or False; not imported.") << "12,5 is two fields";
    EXPECT_EQ(lines[2], "Row 5: ACTIVE: \"maybe\" is not True or False; not imported.");
    EXPECT_EQ(lines[3], "Row 6: FIRSTNAME: the value has 31 characters, the column holds 30; not imported.");
    EXPECT_TRUE(lines[4].startsWith("Row 7: refused by the database: ")) << lines[4].toStdString();
    // The database's own message is kept on a single line.
    EXPECT_FALSE(lines[4].contains('\n'));
    EXPECT_EQ(rows("SELECT EMAIL, JOINED, SCORE, ACTIVE FROM EMLPEOPLE ORDER BY EMAIL"),
              QStringList({"a@example.com|2024-02-01|1.5|1", "g@example.com|<null>|<null>|<null>"}));
}

TEST_F(ListTransfer, SmallBatchesCommitAsTheyGoAndCancelKeepsThem)
{
    // 1000 one-column rows, imported in batches of 100.
    QByteArray csv = "EMAIL\n";
    for (int i = 0; i < 1000; ++i)
        csv += "p" + QByteArray::number(i) + "@example.com\n";
    const TransferTable target = describe(QStringLiteral("EMLPEOPLE"));
    ImportSource source = openImportSource(file(writeFile(csv)));
    ImportOptions options;
    options.batchSize = 100;
    ImportObserver observer;
    qint64 committedWhenAsked = -1;
    // Records the imported count only on the first progress call, then cancels by returning false.
    observer.progress = [&](const ImportStatistics& st, double) {
        if (committedWhenAsked < 0)
            committedWhenAsked = st.imported;
        return false; // cancel at the first chance
    };
    // The test expects the first progress call to come after 256 rows. By then two batches of 100
    // have been committed and 56 rows are pending. Cancelling there still keeps all 256.
    const ImportStatistics s =
        importRows(db->dm().dbFBAuto, target, source, matchColumns(target, source.names, 1), options, observer);
    EXPECT_TRUE(s.cancelled);
    EXPECT_EQ(committedWhenAsked, 200); // two batches of 100 before row 256
    EXPECT_EQ(s.imported, 256);          // the rows read before Cancel are kept
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM EMLPEOPLE").toInt(), 256);
    EXPECT_TRUE(s.summary().first().startsWith("Import cancelled: 256 rows imported"));
}

TEST_F(ListTransfer, GeneratorTablesTakeTheirKeysFromTheGenerator)
{
    // GEN_ID with an increment of 0 reads the generator without moving it. Emptying
    // TBLAUTORESPONSE does not reset the generator, so the expected keys are counted from this
    // value.
    const qint64 before = db->scalar("SELECT GEN_ID(GEN_AUTORESPONSE, 0) FROM RDB$DATABASE").toLongLong();
    // A refused row draws no value: the rows imported get the next two.
    const QString path = writeFile("ID;TITLE;TBLNAME;POP3PORTNO\n"
                                   "77;First;EMLPEOPLE;110\n"
                                   "79;Refused;EMLPEOPLE;not a port\n"
                                   "78;Second;EMLCOPY;\n");
    // With the generator at N, First gets N+1 and Second gets N+2. The refused row ("not a port")
    // draws no value. The IDs 77 to 79 in the file are not used.
    const ImportStatistics s = import("TBLAUTORESPONSE", file(path, QLatin1Char(';')));
    EXPECT_EQ(s.imported, 2);
    EXPECT_EQ(s.refused, 1);
    EXPECT_EQ(rows("SELECT ID, TITLE FROM TBLAUTORESPONSE ORDER BY ID"),
              QStringList({QStringLiteral("%1|First").arg(before + 1), QStringLiteral("%1|Second").arg(before + 2)}));

    // The bounced register's key is the address: it comes from the file.
    const ImportStatistics b = import("TBLBOUNCEEMAIL", file(writeFile("EMAIL,BOUNCERESULT\nx@example.com,full\n")));
    // The register's key is the address itself, taken from the file, and BOUNCERESULT goes in
    // beside it.
    EXPECT_EQ(b.imported, 1);
    EXPECT_EQ(rows("SELECT EMAIL, BOUNCERESULT FROM TBLBOUNCEEMAIL"), QStringList{"x@example.com|full"});
}

TEST_F(ListTransfer, NothingToImportIsSaidBeforeAnyRow)
{
    const QString path = writeFile("NAME\nx\n");
    // "NAME" matches no column, so the import is refused before any row is read.
    EXPECT_THROW(import("EMLPEOPLE", file(path)), TransferError); // nothing matched
    const QString noEmail = writeFile("FIRSTNAME\nAnn\n");
    // FIRSTNAME matches, but a list table cannot be imported without its EMAIL column.
    EXPECT_THROW(import("EMLPEOPLE", file(noEmail)), TransferError); // a list needs its addresses
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM EMLPEOPLE").toInt(), 0);
}

TEST_F(ListTransfer, BrokenFileStopsTheImportKeepingTheRowsBefore)
{
    const QString path = writeFile("EMAIL,FIRSTNAME\na@example.com,A\nb@example.com,\"never closed\n");
    // Row 2 is imported. Row 3 opens a quote that is never closed, which stops the import. The
    // error is kept in sourceError and ends the summary.
    const ImportStatistics s = import("EMLPEOPLE", file(path));
    EXPECT_EQ(s.imported, 1);
    EXPECT_FALSE(s.sourceError.isEmpty());
    EXPECT_TRUE(s.summary().last().contains("quoted field")) << s.summary().last().toStdString();
}

TEST_F(ListTransfer, ExportAndImportIntoAnEmptyCopyGiveTheSameRows)
{
    // Row ID-1 carries a comma and quotes in FIRSTNAME and a CR LF inside NOTES, so it exercises
    // quoting. ID-2 has Cyrillic text for the Windows-1251 export and NULL dates. ID-3 sets only
    // its key and address.
    db->exec("INSERT INTO EMLPEOPLE VALUES ('ID-1', 0, 'ann@example.com', '2024-03-05', 2, 'Ann, \"Annie\"', "
             "'1999-12-31', 1234.5, 1, 'two' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'lines')");
    db->exec("INSERT INTO EMLPEOPLE VALUES ('ID-2', 1, 'ivan@example.ru', NULL, 0, 'Иван', NULL, 0, 0, NULL)");
    db->exec("INSERT INTO EMLPEOPLE (ID, EMAIL) VALUES ('ID-3', 'bare@example.com')");
    // ID is left out of the comparison, because the copy's keys are made fresh on import.
    const QString compare = QStringLiteral("SELECT STATUS, EMAIL, FOLLOWUPDATE, FOLLOWUP, FIRSTNAME, JOINED, SCORE, "
                                           "ACTIVE, NOTES FROM %1 ORDER BY EMAIL");
    const QStringList original = rows(compare.arg("EMLPEOPLE"));

    struct Case {
        const char* name;
        ExportSettings settings;
    };
    // Three delimited forms and a workbook, each written to a file of its own.
    const Case cases[] = {
        {"comma, Windows-1251", {dir.filePath("p.csv"), ExportFormat::Delimited, {QLatin1Char(','), TextEncoding::Windows1251}}},
        {"semicolon, UTF-8", {dir.filePath("p2.csv"), ExportFormat::Delimited, {QLatin1Char(';'), TextEncoding::Utf8}}},
        {"tab", {dir.filePath("p.txt"), ExportFormat::Delimited, {QLatin1Char('\t'), TextEncoding::Windows1251}}},
        {"workbook", {dir.filePath("p.xlsx"), ExportFormat::Workbook, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("DELETE FROM EMLCOPY");
        lines.clear();
        // exportTable returns the number of rows written: all three.
        EXPECT_EQ(exportTable(db->dm().dbFBAuto, describe("EMLPEOPLE"), c.settings), 3);
        // The export settings are reused for reading back. For the workbook, delimiter and
        // encoding are default values, and sourceFormatOfFile picks the format from the .xlsx
        // extension.
        const ImportStatistics s =
            import("EMLCOPY", file(c.settings.path, c.settings.delimited.delimiter, c.settings.delimited.encoding));
        EXPECT_EQ(s.imported, 3) << lines.join('\n').toStdString();
        EXPECT_EQ(rows(compare.arg("EMLCOPY")), original);
    }
    // The text form: d/m/yyyy without leading zeros, True/False, "." decimals.
    QFile csv(dir.filePath("p.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray text = csv.readAll();
    // The names line lists every column in table order and ends with CR LF.
    EXPECT_TRUE(text.startsWith("ID,STATUS,EMAIL,FOLLOWUPDATE,FOLLOWUP,FIRSTNAME,JOINED,SCORE,ACTIVE,NOTES\r\n"));
    // Worked example: 2024-03-05 is written as 5/3/2024 and 1999-12-31 as 31/12/1999, day first
    // with no leading zeros. ACTIVE 1 is written as True. Quotes inside a quoted field are
    // doubled, and the CR LF stays inside the quotes.
    EXPECT_TRUE(text.contains("ID-1,0,ann@example.com,5/3/2024,2,\"Ann, \"\"Annie\"\"\",31/12/1999,1234.5,True,"
                              "\"two\r\nlines\"\r\n"))
        << text.toStdString();
    // In row ID-3 the NULL columns are empty fields, but the NULL ACTIVE is written as False.
    EXPECT_TRUE(text.contains("ID-3,,bare@example.com,,,,,,False,\r\n"));
}

TEST_F(ListTransfer, HtmlExportAndCancelledExport)
{
    insertPerson("ID-1", "a@example.com");
    const QString html = dir.filePath("p.html");
    ExportSettings settings{html, ExportFormat::Html, {}};
    EXPECT_EQ(exportTable(db->dm().dbFBAuto, describe("EMLPEOPLE"), settings), 1);
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Cells appear in column order: ID, then STATUS (NULL, so an empty cell), then EMAIL.
    EXPECT_TRUE(f.readAll().contains("<td>ID-1</td><td></td><td>a@example.com</td>"));

    // Adds 598 more people, for 599 in all.
    for (int i = 2; i < 600; ++i)
        insertPerson(QStringLiteral("ID-%1").arg(i), QStringLiteral("p%1@example.com").arg(i));
    const QString cancelled = dir.filePath("c.csv");
    qint64 total = 0;
    // The progress callback gets the rows done and the total. Returning false cancels, exportTable
    // then returns -1, and the file is not left behind.
    EXPECT_EQ(exportTable(db->dm().dbFBAuto, describe("EMLPEOPLE"), {cancelled, ExportFormat::Delimited, {}},
                          [&](qint64, qint64 all) {
                              total = all;
                              return false;
                          }),
              -1);
    EXPECT_EQ(total, 599);
    EXPECT_FALSE(QFile::exists(cancelled));
}
