// The purge of bounced addresses from a list table: what the engine counts
// as the same address, the number it reports, and names that are no list
// table, which change nothing.
#include "BouncePurge.h"
#include "ListTable.h"
#include "TestDatabase.h"

#include "FbApi.h"

#include <gtest/gtest.h>

namespace mox::test {
namespace {

class BouncePurgeTest : public ::testing::Test {
protected:
    BouncePurgeTest()
    {
        db.exec("CREATE TABLE EMLNEWS (ID RECID NOT NULL, STATUS INTEGERVALUE, EMAIL EMAILADDR, "
                "FOLLOWUPDATE DATEVALUE, FOLLOWUP INTEGERVALUE, CONSTRAINT PK_EMLNEWS PRIMARY KEY (ID))");
    }
    void subscriber(const QString& email)
    {
        db.exec(QStringLiteral("INSERT INTO EMLNEWS (ID, STATUS, EMAIL, FOLLOWUP) VALUES ('%1', 0, '%2', 0)")
                    .arg(++next_)
                    .arg(email));
    }
    void bounced(const QString& email)
    {
        db.exec(QStringLiteral("INSERT INTO TBLBOUNCEEMAIL (EMAIL, BOUNCEID) VALUES ('%1', 'P1')").arg(email));
    }
    QStringList listed()
    {
        QStringList emails;
        const int count = db.scalar("SELECT COUNT(*) FROM EMLNEWS").toInt();
        for (int i = 0; i < count; ++i)
            emails << db.scalar(QStringLiteral("SELECT TRIM(EMAIL) FROM EMLNEWS ORDER BY EMAIL ROWS %1 TO %1")
                                    .arg(i + 1))
                          .toString();
        return emails;
    }

    TestDatabase db;
    int next_ = 0;
};

TEST_F(BouncePurgeTest, TextsOfTheQuestionAndTheResult)
{
    EXPECT_EQ(PurgeBouncedQuestion(),
              "This will remove bounced emails from the auto responder\rDo you wish to continue");
    EXPECT_EQ(PurgeBouncedResult(0), "Total emails removed from list = 0");
    EXPECT_EQ(PurgeBouncedResult(12), "Total emails removed from list = 12");
}

// Same address as the engine compares CHAR values: letter case counts,
// trailing blanks do not, leading blanks do.
TEST_F(BouncePurgeTest, RemovesExactlyTheRegisteredAddressesAndCountsThem)
{
    for (const char* email : {"a@example.test", "b@example.test", "B@example.test", "c@example.test",
                              " d@example.test", "keep@example.test"})
        subscriber(QLatin1String(email));
    // Another list is never touched.
    db.exec("CREATE TABLE EMLOTHER (ID RECID NOT NULL, EMAIL EMAILADDR, CONSTRAINT PK_EMLOTHER PRIMARY KEY (ID))");
    db.exec("INSERT INTO EMLOTHER (ID, EMAIL) VALUES ('1', 'a@example.test')");
    for (const char* email : {"a@example.test", "b@example.test", "c@example.test   ", "d@example.test",
                              "nobody@example.test"})
        bounced(QLatin1String(email));

    EXPECT_EQ(DeleteBouncedFromList(db.dm(), "EMLNEWS"), 3);
    EXPECT_EQ(listed(), QStringList({"d@example.test", "B@example.test", "keep@example.test"}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMLOTHER").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLBOUNCEEMAIL").toInt(), 5);
    // Nothing is left to remove.
    EXPECT_EQ(DeleteBouncedFromList(db.dm(), "EMLNEWS"), 0);
}

TEST_F(BouncePurgeTest, CleanListReportsNoneRemoved)
{
    subscriber("a@example.test");
    EXPECT_EQ(DeleteBouncedFromList(db.dm(), "EMLNEWS"), 0);
    bounced("someone@example.test");
    EXPECT_EQ(DeleteBouncedFromList(db.dm(), "EMLNEWS"), 0);
    EXPECT_EQ(listed(), QStringList({"a@example.test"}));
}

TEST_F(BouncePurgeTest, ListTableNamedInSmallLettersIsPurgedAsTheSameTable)
{
    subscriber("a@example.test");
    bounced("a@example.test");
    EXPECT_EQ(DeleteBouncedFromList(db.dm(), " emlnews "), 1);
}

// No list shown yet, a name that would change the statement, a table that
// does not exist or lacks EMAIL: refused before anything is deleted, and
// the shared write transaction is left ended.
TEST_F(BouncePurgeTest, NameThatIsNoListTableIsRefusedAndNothingChanges)
{
    subscriber("a@example.test");
    bounced("a@example.test");
    db.exec("CREATE TABLE NOEMAIL (ID INTEGER NOT NULL, ADDR CHAR(80), CONSTRAINT PK_NOEMAIL PRIMARY KEY (ID))");
    for (const char* name : {"", "EMLNEWS WHERE 1=0; --", "EMLNEWS; DELETE FROM TBLSETUP", "EMLMISSING", "NOEMAIL"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(DeleteBouncedFromList(db.dm(), QLatin1String(name)), ListTableError);
        EXPECT_FALSE(db.dm().TransWrite.active());
    }
    EXPECT_EQ(listed(), QStringList({"a@example.test"}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLSETUP").toInt(), 1);
}

} // namespace
} // namespace mox::test
