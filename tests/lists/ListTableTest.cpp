// The one way to a list table: what opening checks, and the statements and
// datasets it prepares, against a real database.
#include "Dataset.h"
#include "ListCatalogue.h"
#include "ListTable.h"
#include "TestDatabase.h"
#include "Transaction.h"

#include <gtest/gtest.h>

using namespace mox;

namespace {

// The database and its tables are made once for the suite and shared by every test. Each test
// empties EMLPEOPLE and starts a new read-committed transaction.
class ListTables : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new test::TestDatabase;
        db->exec("CREATE TABLE EMLPEOPLE (ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, FOLLOWUPDATE DATEVALUE, "
                 "FOLLOWUP INTEGERVALUE, FIRSTNAME STR30, NOTE MEMOFLD, CONSTRAINT PK_EMLPEOPLE PRIMARY KEY (ID))");
        // NOEMAIL has no EMAIL column, NOKEY has no primary key, and TWOKEYS has a primary key of
        // two columns. Each one is refused for that fault.
        db->exec("CREATE TABLE NOEMAIL (ID RECID, ADDRESS EMAILADDR, CONSTRAINT PK_NOEMAIL PRIMARY KEY (ID))");
        db->exec("CREATE TABLE NOKEY (ID RECID, EMAIL EMAILADDR)");
        db->exec("CREATE TABLE TWOKEYS (ID RECID, SEQ INTEGERVALUE, EMAIL EMAILADDR, "
                 "CONSTRAINT PK_TWOKEYS PRIMARY KEY (ID, SEQ))");
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        db->exec("DELETE FROM EMLPEOPLE");
        trans = std::make_unique<Transaction>(db->dm().dbFBAuto, TransactionKind::ReadCommittedWait);
    }

    // The lower-case "status" is accepted here, as the good-table tests show, so column names are
    // matched regardless of case.
    static ListColumns working()
    {
        ListColumns c;
        c.email = "EMAIL";
        c.status = "status";
        c.followUp = "FOLLOWUP";
        c.followUpDate = "FOLLOWUPDATE";
        c.extracted = QStringList{"FIRSTNAME"};
        return c;
    }

    static test::TestDatabase* db;
    std::unique_ptr<Transaction> trans;
};
test::TestDatabase* ListTables::db = nullptr;

TEST_F(ListTables, BrokenTablesAreRefusedWithOneSentenceNamingTheTableAndTheFault)
{
    // Copies the working columns with one change applied.
    auto with = [](void (*change)(ListColumns&)) {
        ListColumns c = working();
        change(c);
        return c;
    };
    struct Case {
        const char* table;
        ListColumns columns;
        const char* fault;
    } cases[] = {
        {"EMLPEOPLE\" OR 1=1", working(), "is not a plain table name"},
        {"EMLPEOPLE; DROP TABLE X", working(), "is not a plain table name"},
        {"", working(), "is not a plain table name"},
        {"NOSUCHLIST", working(), "does not exist"},
        {"NOEMAIL", ListColumns(), "has no column EMAIL"},
        {"EMLPEOPLE", with([](ListColumns& c) { c.followUp = "FOLLOWUPNO"; }), "has no column FOLLOWUPNO (its follow-up column)"},
        {"EMLPEOPLE", with([](ListColumns& c) { c.followUpDate = "NEXTDATE"; }), "has no column NEXTDATE"},
        {"EMLPEOPLE", with([](ListColumns& c) { c.email = "FOLLOWUP = 0 OR EMAIL"; }), "not a plain column name"},
        {"EMLPEOPLE", with([](ListColumns& c) { c.extracted.append("COMPANY"); }), "has no column COMPANY (its extraction rule column)"},
        {"NOKEY", ListColumns(), "has no primary key"},
        {"TWOKEYS", ListColumns(), "primary key of several columns (ID, SEQ)"},
    };
    // Every case must throw ListTableError with one sentence. It starts "The list table ", names
    // the trimmed table, and ends with a full stop, with no line break. A default ListColumns on
    // NOEMAIL fails on EMAIL, so EMAIL is the default address column.
    for (const Case& c : cases) {
        try {
            ListTable::open(*trans, c.table, c.columns);
            ADD_FAILURE() << "accepted " << c.table;
        } catch (const ListTableError& e) {
            const QString text = e.message();
            EXPECT_TRUE(text.contains(c.fault)) << text.toStdString();
            EXPECT_TRUE(text.startsWith("The list table ")) << text.toStdString();
            EXPECT_TRUE(text.contains(QString(c.table).trimmed())) << text.toStdString();
            EXPECT_TRUE(text.endsWith('.') && !text.contains('\n')) << text.toStdString();
        }
    }
    EXPECT_FALSE(trans->active()); // the checks leave no transaction running
}

TEST_F(ListTables, AGoodTableKnowsItsKeyAndColumnWidths)
{
    // The name is trimmed but keeps its case. width() gives the character length of character
    // columns and 0 for other types and unknown columns. clipped() cuts a value to that length and
    // leaves width-0 columns whole.
    const ListTable table = ListTable::open(*trans, " emlpeople ", working());
    EXPECT_EQ(table.name(), "emlpeople");
    EXPECT_EQ(table.keyField(), "ID");
    struct Width {
        const char* column;
        int characters;
    } widths[] = {{"EMAIL", 80}, {"firstname", 30}, {"ID", 40}, {"FOLLOWUP", 0}, {"FOLLOWUPDATE", 0}, {"NOTE", 0}, {"NOPE", 0}};
    for (const Width& w : widths)
        EXPECT_EQ(table.width(w.column), w.characters) << w.column;
    EXPECT_EQ(table.clipped("FIRSTNAME", QString(45, 'n')), QString(30, 'n'));
    EXPECT_EQ(table.clipped("NOTE", QString(45, 'n')), QString(45, 'n'));

    // A clipped value is stored without a truncation error.
    Dataset rows(db->dm().dbFBAuto, *trans);
    table.prepareForAppending(rows);
    rows.open();
    EXPECT_EQ(rows.rowCount(), 0);
    rows.append();
    rows.setFieldValue(table.keyField(), ListTable::newRowId());
    rows.setFieldValue("EMAIL", "ann@rig.test");
    rows.setFieldValue("FIRSTNAME", table.clipped("FIRSTNAME", QString(45, 'n')));
    ASSERT_NO_THROW(rows.post());
    // newRowId() gives a 36-character key, which fits the 40-character ID column.
    EXPECT_EQ(db->scalar("SELECT CHAR_LENGTH(TRIM(ID)) FROM EMLPEOPLE").toInt(), 36);
}

TEST_F(ListTables, DueRowsAreThoseWithTheSentCountDueByToday)
{
    // Rows are due when FOLLOWUP equals the given count and FOLLOWUPDATE is on or before today,
    // ordered by EMAIL. Rows 1 (the day before) and 2 (today) qualify. Row 3 is a day late and row
    // 4 has count 2, so amy comes before zed.
    const ListTable table = ListTable::open(*trans, "EMLPEOPLE", working());
    EXPECT_EQ(table.dueRowsSql(), "SELECT * FROM EMLPEOPLE WHERE FOLLOWUP = :FOLLOWUP and FOLLOWUPDATE <= :FOLLOWUPDATE "
                                  "ORDER BY EMAIL");
    const QDate today(2026, 6, 10);
    db->exec("INSERT INTO EMLPEOPLE (ID, EMAIL, FOLLOWUP, FOLLOWUPDATE) VALUES ('1', 'zed@rig.test', 1, '2026-06-09')");
    db->exec("INSERT INTO EMLPEOPLE (ID, EMAIL, FOLLOWUP, FOLLOWUPDATE) VALUES ('2', 'amy@rig.test', 1, '2026-06-10')");
    db->exec("INSERT INTO EMLPEOPLE (ID, EMAIL, FOLLOWUP, FOLLOWUPDATE) VALUES ('3', 'bob@rig.test', 1, '2026-06-11')");
    db->exec("INSERT INTO EMLPEOPLE (ID, EMAIL, FOLLOWUP, FOLLOWUPDATE) VALUES ('4', 'cat@rig.test', 2, '2026-06-01')");
    Dataset due(db->dm().dbFBAuto, *trans);
    table.prepareDueRows(due, 1, today);
    due.open();
    due.fetchAll();
    QStringList addresses;
    for (int row = 0; row < due.rowCount(); ++row)
        addresses.append(due.value(row, "EMAIL").toString().trimmed());
    EXPECT_EQ(addresses, (QStringList{"amy@rig.test", "zed@rig.test"}));
    EXPECT_EQ(due.keyFields(), QStringList{"ID"});

    // Without the working columns there is no due statement to write.
    const ListTable plain = ListTable::open(*trans, "EMLPEOPLE");
    EXPECT_THROW(plain.dueRowsSql(), ListTableError);
}

TEST_F(ListTables, RowsOfAnAddressAreBoundNeverWrittenIn)
{
    db->exec("INSERT INTO EMLPEOPLE (ID, EMAIL) VALUES ('1', 'ann@rig.test')");
    db->exec("INSERT INTO EMLPEOPLE (ID, EMAIL) VALUES ('2', 'bob@rig.test')");
    const ListTable table = ListTable::open(*trans, "EMLPEOPLE");
    Dataset rows(db->dm().dbFBAuto, *trans);
    // The address is bound as a parameter, so the quoted text matches no row while the real
    // address matches one.
    for (const QString& address : {QString("x' OR '1'='1"), QString("ann@rig.test")}) {
        table.prepareRowsOfAddress(rows, address);
        rows.open();
        rows.fetchAll();
        EXPECT_EQ(rows.rowCount(), address.startsWith("ann") ? 1 : 0) << address.toStdString();
        rows.close();
    }
    // deleteRow succeeds because the dataset knows ID as its key.
    table.prepareAllRows(rows);
    rows.open();
    rows.fetchAll();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_TRUE(rows.deleteRow(0)); // updatable by its key
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM EMLPEOPLE").toInt(), 1);
}

class ListCatalogue : public ::testing::Test {
protected:
    test::TestDatabase db;
};

// A composite key comes back as "ID;SEQ", and a table with no key gives "". With two indices on
// EMLTWO the next index number is 3, and with none on NOKEYS it is 1. The responder's stored table
// name comes back trimmed.
TEST_F(ListCatalogue, LookupsInTheSharedReadTransaction)
{
    db.exec("CREATE TABLE EMLTWO (ID RECID, EMAIL EMAILADDR, SEQ INTEGERVALUE, CONSTRAINT PK_EMLTWO PRIMARY KEY (ID, SEQ))");
    db.exec("CREATE UNIQUE INDEX IDX_EMLTWO01 ON EMLTWO (EMAIL)");
    db.exec("CREATE TABLE NOKEYS (A INTEGER)");
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TBLNAME) VALUES (2, '  EMLTWO  ')");
    EXPECT_EQ(GetTablePrimaryKey("EMLTWO"), "ID;SEQ");
    EXPECT_EQ(GetTablePrimaryKey("NOKEYS"), "");
    bool unique = false;
    EXPECT_TRUE(FindFieldIndex("EMLTWO", "EMAIL", unique));
    EXPECT_TRUE(unique);
    EXPECT_FALSE(FindFieldIndex("EMLTWO", "NOPE", unique));
    EXPECT_EQ(GetNextIndexId("EMLTWO"), 3);
    EXPECT_EQ(GetNextIndexId("NOKEYS"), 1);
    EXPECT_EQ(GetResponderTableName(2), "EMLTWO");
}

} // namespace
