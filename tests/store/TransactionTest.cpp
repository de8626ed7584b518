// The named transaction kinds: both read what others committed after they
// started; only the no-wait kind refuses a row another writer holds at once.
#include "Query.h"
#include "TestDatabase.h"
#include "Transaction.h"

#include <gtest/gtest.h>

using namespace mox;

namespace {

// A single database serves the suite, and its KINDS table is created once. SetUp resets the table
// to the one row (1, 0) before each test.
class TransactionKinds : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new test::TestDatabase;
        db->exec("CREATE TABLE KINDS (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        db->exec("DELETE FROM KINDS");
        db->exec("INSERT INTO KINDS (ID, V) VALUES (1, 0)");
    }

    // The query runs on the transaction's own database inside that transaction.
    static void run(Transaction& t, const QString& sql)
    {
        Query q(t.database(), t);
        q.setSql(sql);
        q.exec();
    }
    static int countRows(Transaction& t)
    {
        Query q(t.database(), t);
        q.setSql("SELECT COUNT(*) FROM KINDS");
        q.exec();
        q.next();
        return q.field(0).asInteger();
    }

    static test::TestDatabase* db;
};
test::TestDatabase* TransactionKinds::db = nullptr;

TEST_F(TransactionKinds, EachKindSeesRowsCommittedAfterItStartedAndCanWrite)
{
    // SetUp is called again so that the second kind also starts from a single row.
    for (TransactionKind kind : {TransactionKind::ReadCommittedNoWait, TransactionKind::ReadCommittedWait}) {
        SetUp();
        Transaction t(db->dm().dbFBAuto, kind);
        t.start();
        EXPECT_EQ(countRows(t), 1);
        // The insert goes through db, not through t, so t counting two rows shows that it reads
        // data committed after it started.
        db->exec("INSERT INTO KINDS (ID, V) VALUES (2, 0)");
        EXPECT_EQ(countRows(t), 2) << static_cast<int>(kind);
        run(t, "UPDATE KINDS SET V = 5 WHERE ID = 2");
        t.commit();
        EXPECT_EQ(db->scalar("SELECT V FROM KINDS WHERE ID = 2").toInt(), 5) << static_cast<int>(kind);
    }
}

TEST_F(TransactionKinds, NoWaitRefusesARowAnotherWriterHoldsAtOnce)
{
    // holder keeps an uncommitted update on row 1 and so holds the row.
    Transaction holder(db->dm().dbFBAuto, TransactionKind::ReadCommittedWait);
    holder.start();
    run(holder, "UPDATE KINDS SET V = 1 WHERE ID = 1");

    Transaction browser(db->dm().dbFBAuto, TransactionKind::ReadCommittedNoWait);
    browser.start();
    // The no-wait transaction's update must throw at once instead of waiting for holder to finish.
    EXPECT_THROW(run(browser, "UPDATE KINDS SET V = 2 WHERE ID = 1"), DatabaseError);
    // Reading the held row still works: the committed version is returned.
    EXPECT_EQ(countRows(browser), 1);
    // Both rollbacks end the transactions, so holder releases row 1.
    browser.rollback();
    holder.rollback();
}

} // namespace
