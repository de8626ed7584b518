// The auto-responder editor's engine over a real database: a new record
// made from the settings row, saves that write only what changed, the list
// tables offered and their columns, and the removal cascade with the table
// drop.
#include "ListTableChoices.h"
#include "ResponderRecord.h"
#include "ResponderRemoval.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace mox::test {
namespace {

class ResponderEngine : public ::testing::Test {
protected:
    // The single value of the query as an int; a NULL or missing row reads as 0.
    int count(const QString& sql) { return db.scalar(sql).toInt(); }
    bool tableExists(const QString& name)
    {
        // Looks the name up exactly as given, so it has to be the stored upper-case name; the
        // count must be exactly 1.
        return count(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'").arg(name))
               == 1;
    }
    void createListTable(const QString& name)
    {
        // A minimal list table with the five columns a list table is linked through; the name goes
        // into the statement as written, so a quoted name keeps its case and spaces.
        db.exec(QStringLiteral("CREATE TABLE %1 (ID CHAR(36) NOT NULL PRIMARY KEY, STATUS INTEGER, "
                               "EMAIL VARCHAR(80), FOLLOWUPDATE DATE, FOLLOWUP INTEGER)")
                    .arg(name));
    }

    TestDatabase db;
};

TEST_F(ResponderEngine, NewRecordCarriesTheTitleAndTheSettingsMailValuesAndIsStoredAtOnce)
{
    // Each mail setting the new record copies gets a distinct value, so the concatenation below
    // shows which column came from which setting.
    db.exec("UPDATE TBLSETUP SET SSLVERSION = 3, POP3SERVER = 'pop.velmora.example', POP3PORTNO = 995, "
            "POP3USERNAME = 'inbox', POP3PWD = 'secret', POP3AUTH = 2, POP3SSL = 2, POP3MSG = 1, "
            "SMTPSERVER = 'smtp.velmora.example', SMTPPORTNO = 587, SMTPUSERNAME = 'out', SMTPPWD = 'pw', "
            "SMTPAUTH = 2, SMTPSSL = 4, COMPANYNAME = 'Velmora'");
    ResponderRecord record(db.dm());
    record.createNew();
    ASSERT_TRUE(record.isLoaded());
    // The record is written as soon as createNew returns, so its ID can already be used to read
    // the row back with a separate statement.
    const int id = record.id().toInt();
    EXPECT_GE(id, 2) << "the ID comes from GEN_AUTORESPONSE";
    // Stored before anything else happens, as a separate reader sees it.
    EXPECT_EQ(db.scalar(QStringLiteral(
                            "SELECT TRIM(TITLE) || '|' || SSLVERSION || '|' || TRIM(POP3SERVER) || '|' || POP3PORTNO "
                            "|| '|' || TRIM(POP3USERNAME) || '|' || TRIM(POP3PWD) || '|' || POP3AUTH || '|' || "
                            "POP3SSL || '|' || POP3MSG || '|' || TRIM(SMTPSERVER) || '|' || SMTPPORTNO || '|' || "
                            "TRIM(SMTPUSERNAME) || '|' || TRIM(SMTPPWD) || '|' || SMTPAUTH || '|' || SMTPSSL "
                            "FROM TBLAUTORESPONSE WHERE ID = %1")
                            .arg(id))
                  .toString(),
              "<New Auto Responder>|3|pop.velmora.example|995|inbox|secret|2|2|1|smtp.velmora.example|587|out|pw|2|4");
    // A new record leaves the list table name and the field separator NULL.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TBLAUTORESPONSE WHERE ID = %1 AND TBLNAME IS NULL "
                                   "AND EMAILFLDSEP IS NULL")
                        .arg(id)),
              1);

    // A second one gets an ID of its own.
    ResponderRecord second(db.dm());
    // The second createNew draws a new ID instead of reusing the first one, leaving two rows.
    second.createNew();
    EXPECT_NE(second.id().toInt(), id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLAUTORESPONSE"), 2);
}

TEST_F(ResponderEngine, NewRecordWithoutSettingsRowStillExists)
{
    // Without a settings row the mail columns stay NULL, but the record is still created with its
    // default title.
    db.exec("DELETE FROM TBLSETUP");
    ResponderRecord record(db.dm());
    record.createNew();
    ASSERT_TRUE(record.isLoaded());
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLAUTORESPONSE WHERE TITLE = '<New Auto Responder>' AND "
                    "POP3SERVER IS NULL"),
              1);
}

TEST_F(ResponderEngine, OpenFindsOnlyAnExistingRow)
{
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE) VALUES (7, 'Newsletter')");
    ResponderRecord record(db.dm());
    // Opening a missing ID leaves nothing loaded, the ID invalid and saving refused.
    EXPECT_FALSE(record.open(8));
    EXPECT_FALSE(record.isLoaded());
    EXPECT_FALSE(record.id().isValid());
    EXPECT_FALSE(record.saveQuietly());
    ASSERT_TRUE(record.open(7));
    EXPECT_EQ(record.text("TITLE"), "Newsletter");
}

// Another window (the extraction rules, a designer) may store columns of the
// same row while this record is open; a save writes only what was changed
// here, so those values survive.
TEST_F(ResponderEngine, SaveWritesOnlyChangedColumns)
{
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, DESCRIPTION, TBLNAME, FLDEMAIL, EMAILFLDSEP) "
            "VALUES (7, 'Old', 'Old details', 'EMLOLD', 'EMAIL', ':')");
    ResponderRecord record(db.dm());
    ASSERT_TRUE(record.open(7));
    // Only TITLE is edited here; the UPDATE that follows stands in for another writer changing
    // three other columns after the record was read.
    record.setValue("TITLE", "New title");
    db.exec("UPDATE TBLAUTORESPONSE SET EMAILFLDSEP = '=', TBLNAME = 'EMLOTHER', DESCRIPTION = 'Meanwhile' "
            "WHERE ID = 7");
    // The save writes TITLE alone and the record then holds the stored row, which is why
    // DESCRIPTION reads "Meanwhile" afterwards.
    ASSERT_TRUE(record.saveQuietly());
    EXPECT_EQ(db.scalar("SELECT TRIM(TITLE) || '|' || TRIM(DESCRIPTION) || '|' || TRIM(TBLNAME) || '|' || "
                        "TRIM(EMAILFLDSEP) FROM TBLAUTORESPONSE WHERE ID = 7")
                  .toString(),
              "New title|Meanwhile|EMLOTHER|=");
    // The record shows the row as stored, not as it was read.
    EXPECT_EQ(record.text("DESCRIPTION"), "Meanwhile");

    // storeDelimiter writes EMAILFLDSEP at once, without a separate save, and leaves the saved
    // title as it is.
    record.storeDelimiter(";");
    EXPECT_EQ(db.scalar("SELECT TRIM(TITLE) || '|' || TRIM(EMAILFLDSEP) FROM TBLAUTORESPONSE WHERE ID = 7")
                  .toString(),
              "New title|;");
}

TEST_F(ResponderEngine, FailedSaveIsSwallowedAndDropsTheEdit)
{
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE) VALUES (7, 'Old')");
    ResponderRecord record(db.dm());
    ASSERT_TRUE(record.open(7));
    record.setValue("TITLE", QString(41, 'x')); // one more than the column holds
    // The failure comes back as false, not as an exception, and the edit is dropped: both the
    // record and the row still read "Old".
    EXPECT_FALSE(record.saveQuietly());
    EXPECT_EQ(record.text("TITLE"), "Old");
    EXPECT_EQ(db.scalar("SELECT TRIM(TITLE) FROM TBLAUTORESPONSE WHERE ID = 7").toString(), "Old");
}

TEST_F(ResponderEngine, LinkingNewListTableNamesTheDesignersColumns)
{
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, FLDEMAIL) VALUES (7, 'Old', 'MAIL')");
    ResponderRecord record(db.dm());
    ASSERT_TRUE(record.open(7));
    // Sets the table name and names all four linked columns as the list tables created here have
    // them, replacing MAIL; nothing is stored until the save.
    record.linkNewListTable("EMLFRESH");
    ASSERT_TRUE(record.saveQuietly());
    EXPECT_EQ(db.scalar("SELECT TRIM(TBLNAME) || '|' || TRIM(FLDEMAIL) || '|' || TRIM(FLDSTATUS) || '|' || "
                        "TRIM(FLDFOLLOWUPDATE) || '|' || TRIM(FLDFOLLOWUP) FROM TBLAUTORESPONSE WHERE ID = 7")
                  .toString(),
              "EMLFRESH|EMAIL|STATUS|FOLLOWUPDATE|FOLLOWUP");
}

TEST_F(ResponderEngine, OnlyTablesNamedWithUpperCaseEmlAreOffered)
{
    EXPECT_TRUE(listTableChoices(db.dm()).isEmpty()) << "the schema's own tables are no list tables";
    createListTable("EMLPEOPLE");
    createListTable("EMLA");
    createListTable("\"emlLower\"");
    createListTable("\"EML SPACE\"");
    createListTable("PEOPLEEML");
    db.exec("CREATE VIEW EMLVIEW AS SELECT ID, EMAIL FROM EMLA");
    // Only upper-case EML-prefixed plain tables are offered; the lower-case, spaced and
    // EML-suffixed tables and the view are not, and the list is sorted, so EMLA comes before
    // EMLPEOPLE although it was created later.
    EXPECT_EQ(listTableChoices(db.dm()), QStringList({"EMLA", "EMLPEOPLE"}));
}

TEST_F(ResponderEngine, ColumnsFollowTheTableInPositionOrderWithoutComputedOnes)
{
    db.exec("CREATE TABLE EMLPEOPLE (ID CHAR(36) NOT NULL PRIMARY KEY, STATUS INTEGER, EMAIL VARCHAR(80), "
            "FIRSTNAME VARCHAR(40), LASTNAME VARCHAR(40), FULLNAME COMPUTED BY (FIRSTNAME || ' ' || LASTNAME), "
            "FOLLOWUP INTEGER)");
    // Moves FOLLOWUP to the second position, so the expected order follows positions rather than
    // the order of creation, and the computed FULLNAME is left out.
    db.exec("ALTER TABLE EMLPEOPLE ALTER COLUMN FOLLOWUP POSITION 2");
    createListTable("EMLOTHER");
    EXPECT_EQ(listTableColumns(db.dm(), "EMLPEOPLE"),
              QStringList({"ID", "FOLLOWUP", "STATUS", "EMAIL", "FIRSTNAME", "LASTNAME"}));
    // The name is trimmed before the lookup; an empty or unknown name gives an empty list.
    EXPECT_EQ(listTableColumns(db.dm(), " EMLOTHER "),
              QStringList({"ID", "STATUS", "EMAIL", "FOLLOWUPDATE", "FOLLOWUP"}));
    EXPECT_TRUE(listTableColumns(db.dm(), "").isEmpty());
    EXPECT_TRUE(listTableColumns(db.dm(), "EMLMISSING").isEmpty());
}

TEST_F(ResponderEngine, RemovalTakesTheResponderRowsAndLeavesAttachmentsRemovalsBouncesAndOthers)
{
    // Two responders with the same dependent rows, so removing 5 can be checked against 6;
    // TBLRESPONDER IDs are id*10+n+1, for 5 that is 52, 53 and 50, for 6 it is 62, 63 and 60, all
    // distinct.
    for (int id : {5, 6}) {
        db.exec(QStringLiteral("INSERT INTO TBLAUTORESPONSE (ID, TITLE) VALUES (%1, 'R%1')").arg(id));
        db.exec(QStringLiteral("INSERT INTO TBLAUTOEXTRACT (ID, IDRESPONSE, EMAILTXT, FLDNAME) "
                               "VALUES (%1, %1, 'Name:', 'FIRSTNAME')")
                    .arg(id));
        db.exec(QStringLiteral("INSERT INTO TBLEMAILHISTORY (ID, EMAIL, RESPONSEID, FOLLOWUP, SENDRESULT) "
                               "VALUES ('H%1', 'a@example.test', %1, 1, 'OK')")
                    .arg(id));
        for (int n : {1, 2, -1})
            db.exec(QStringLiteral("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, TITLE) "
                                   "VALUES (%1, %2, %3, 'M')")
                        .arg(id * 10 + n + 1)
                        .arg(id)
                        .arg(n));
        db.exec(QStringLiteral("INSERT INTO TBLATTACHMENT (ID, IDRESPONSE, FOLLOWUP, FILENAME) "
                               "VALUES ('A%1', %1, 1, '/tmp/a.pdf')")
                    .arg(id));
    }
    // The removal row names its responder by the title 'R5' and the bounce row names none; both
    // must remain.
    db.exec("INSERT INTO TBLREMOVAL (ID, EMAIL, RESPONDER) VALUES ('X1', 'a@example.test', 'R5')");
    db.exec("INSERT INTO TBLBOUNCEEMAIL (EMAIL, BOUNCEID) VALUES ('b@example.test', 'B1')");

    removeResponderRows(db.dm(), 5);

    // For each table, the rows left for the removed responder and for the other one; attachments
    // of the removed responder remain.
    struct Left {
        const char* table;
        const char* column;
        int ofRemoved;
        int ofOther;
    } const expected[] = {
        {"TBLAUTORESPONSE", "ID", 0, 1},        {"TBLAUTOEXTRACT", "IDRESPONSE", 0, 1},
        {"TBLEMAILHISTORY", "RESPONSEID", 0, 1}, {"TBLRESPONDER", "IDRESPONSE", 0, 3},
        {"TBLATTACHMENT", "IDRESPONSE", 1, 1},
    };
    for (const Left& left : expected) {
        SCOPED_TRACE(left.table);
        // arg with two strings fills %1 and %2 only, so the later arg(5) or arg(6) fills %3 with
        // the ID.
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3").arg(left.table, left.column);
        EXPECT_EQ(count(sql.arg(5)), left.ofRemoved);
        EXPECT_EQ(count(sql.arg(6)), left.ofOther);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLREMOVAL"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLBOUNCEEMAIL"), 1);
}

TEST_F(ResponderEngine, OnlyListTablesAreDroppedAndSharedOnesAreSeen)
{
    createListTable("EMLPEOPLE");
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (5, 'A', 'EMLPEOPLE')");
    EXPECT_TRUE(listTableInUse(db.dm(), "EMLPEOPLE"));
    // Matching ignores blanks around the name and letter case.
    EXPECT_TRUE(listTableInUse(db.dm(), " emlpeople "));
    EXPECT_FALSE(listTableInUse(db.dm(), "EMLOTHER"));

    // A stored name that is no list table, or no plain name, is never
    // dropped or written into the statement.
    for (const char* refused : {"TBLSETUP", "TBLAUTORESPONSE", "EMLPEOPLE; DROP TABLE TBLSETUP", "EML\"X", ""}) {
        SCOPED_TRACE(refused);
        EXPECT_THROW(dropListTable(db.dm(), QString::fromLatin1(refused)), ResponderRemovalError);
    }
    EXPECT_TRUE(tableExists("TBLSETUP"));
    EXPECT_TRUE(tableExists("TBLAUTORESPONSE"));
    EXPECT_TRUE(tableExists("EMLPEOPLE"));

    // Blanks around the name are ignored and the list table is dropped.
    dropListTable(db.dm(), " EMLPEOPLE ");
    EXPECT_FALSE(tableExists("EMLPEOPLE"));
    // The repeated drop passes the name checks and reaches the database, whose error comes out as
    // some std::exception.
    EXPECT_THROW(dropListTable(db.dm(), "EMLPEOPLE"), std::exception) << "the database's own error";
}

} // namespace
} // namespace mox::test
