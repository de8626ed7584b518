// The updatable dataset: statements derived from the update table and the
// key columns, its states and events, and the model the grids use.
#include "Dataset.h"
#include "DatasetModel.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace mox;

namespace {

class Datasets : public ::testing::Test {
protected:
    // EMLPEOPLE has a single key and PAIRS a two-column key, each with two committed rows; the
    // dataset transaction is created here but not started.
    void SetUp() override
    {
        db.exec("CREATE TABLE EMLPEOPLE (ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, FOLLOWUPDATE DATEVALUE, "
                "FOLLOWUP INTEGERVALUE, NOTE MEMOFLD, CONSTRAINT PK_EMLPEOPLE PRIMARY KEY (ID))");
        db.exec("CREATE TABLE PAIRS (A STR10, B INTEGERVALUE, V STR30, CONSTRAINT PK_PAIRS PRIMARY KEY (A, B))");
        db.exec("INSERT INTO EMLPEOPLE (ID, EMAIL) VALUES ('K1', 'ann@rig.test')");
        db.exec("INSERT INTO EMLPEOPLE (ID, EMAIL) VALUES ('K2', 'bob@rig.test')");
        db.exec("INSERT INTO PAIRS (A, B, V) VALUES ('x', 1, 'one')");
        db.exec("INSERT INTO PAIRS (A, B, V) VALUES ('x', 2, 'two')");
        trans = std::make_unique<Transaction>(db.dm().dbFBAuto, TransactionKind::ReadCommittedWait);
    }

    Dataset people()
    {
        return Dataset(db.dm().dbFBAuto, *trans);
    }

    test::TestDatabase db;
    std::unique_ptr<Transaction> trans;
};

// Keys are listed separated by ';' (see "A;B" below); with auto-commit each post or delete is
// committed at once.
void configure(Dataset& ds, const QString& sql, const QString& table, const QString& keys)
{
    ds.setSelectSql(sql);
    ds.setUpdateTable(table);
    ds.setKeyFields(keys);
    ds.setAutoCommit(true);
}

} // namespace

TEST_F(Datasets, AppendEditDeleteWithSingleKeyAreCommittedAtOnce)
{
    Dataset ds(db.dm().dbFBAuto, *trans);
    configure(ds, "SELECT * FROM EMLPEOPLE ORDER BY EMAIL", "EMLPEOPLE", "ID");
    int inserted = 0, posted = 0;
    // append runs this hook, which supplies the key the new row needs; the counter shows it ran
    // exactly once.
    ds.afterInsert = [&](Dataset& d) {
        ++inserted;
        d.setFieldValue("ID", "K3");
    };
    ds.afterPost = [&](Dataset&) { ++posted; };
    ds.open();
    ASSERT_EQ(ds.rowCount(), 2);

    ds.append();
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    ds.setFieldValue("EMAIL", "cy@rig.test");
    ds.post();
    EXPECT_EQ(inserted, 1);
    // The refresh brings back the padding and the defaults of the table.
    EXPECT_EQ(ds.value(2, "ID").toString(), QString("K3").leftJustified(40));

    ds.edit(0); // ann, read back padded: the key still matches
    ds.setFieldValue("STATUS", 4);
    ds.post();
    // Two posts so far: the insert and the edit.
    EXPECT_EQ(posted, 2);
    // Rows are ordered by email as ann, bob, cy, so row 1 is bob (K2); K1 and K3 remain, hence the
    // count of 2 below.
    EXPECT_TRUE(ds.deleteRow(1));

    // Another transaction sees all three changes: they were committed.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMLPEOPLE").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT STATUS FROM EMLPEOPLE WHERE ID = 'K1'").toInt(), 4);
    EXPECT_EQ(db.scalar("SELECT EMAIL FROM EMLPEOPLE WHERE ID = 'K3'").toString().trimmed(), "cy@rig.test");
}

TEST_F(Datasets, CompositeKeyAndRefresh)
{
    Dataset ds(db.dm().dbFBAuto, *trans);
    // ORDER BY B puts (x,1) at row 0 and (x,2) at row 1, so edit(1) changes B = 2 only.
    configure(ds, "SELECT A, B, V FROM PAIRS ORDER BY B", "PAIRS", "A;B");
    ds.open();
    ds.edit(1);
    ds.setFieldValue("V", "deux");
    ds.post();
    EXPECT_EQ(db.scalar("SELECT V FROM PAIRS WHERE A = 'x' AND B = 2").toString().trimmed(), "deux");
    EXPECT_EQ(db.scalar("SELECT V FROM PAIRS WHERE A = 'x' AND B = 1").toString().trimmed(), "one");

    // This change is made outside the dataset and shows up only after refreshRow.
    db.exec("UPDATE PAIRS SET V = 'uno' WHERE B = 1");
    ds.refreshRow(0);
    EXPECT_EQ(ds.value(0, "V").toString().trimmed(), "uno");
    EXPECT_TRUE(ds.deleteRow(0));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM PAIRS").toInt(), 1);
}

TEST_F(Datasets, BeforeDeleteCancelsQuietlyAndCancelDropsANewRow)
{
    Dataset ds(db.dm().dbFBAuto, *trans);
    configure(ds, "SELECT * FROM EMLPEOPLE", "EMLPEOPLE", "ID");
    // A beforeDelete returning false cancels the delete without an error: deleteRow returns false
    // and the row stays.
    ds.beforeDelete = [](Dataset&, int) { return false; };
    bool closed = false;
    ds.beforeClose = [&](Dataset&) { closed = true; };
    ds.open();
    EXPECT_FALSE(ds.deleteRow(0));
    EXPECT_EQ(ds.rowCount(), 2);
    ds.append();
    EXPECT_EQ(ds.rowCount(), 3);
    // Cancelling an appended, unposted row removes it again, so the count goes from 3 back to 2.
    ds.cancel();
    EXPECT_EQ(ds.rowCount(), 2);
    ds.close();
    EXPECT_TRUE(closed);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMLPEOPLE").toInt(), 2);
}

TEST_F(Datasets, WithoutAutoCommitNothingIsVisibleUntilCommit)
{
    Dataset ds(db.dm().dbFBAuto, *trans);
    configure(ds, "SELECT * FROM EMLPEOPLE", "EMLPEOPLE", "ID");
    ds.setAutoCommit(false);
    ds.open();
    ds.edit(0);
    ds.setFieldValue("FOLLOWUP", 9);
    ds.post();
    // The post went into the dataset's uncommitted transaction, so another transaction still reads
    // zero rows.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMLPEOPLE WHERE FOLLOWUP = 9").toInt(), 0);
    trans->commit();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMLPEOPLE WHERE FOLLOWUP = 9").toInt(), 1);
}

TEST_F(Datasets, ModelFetchesAsTheViewScrollsAndAppendsAtTheEnd)
{
    trans->start();
    {
        Query insert(db.dm().dbFBAuto, *trans);
        insert.setSql("INSERT INTO EMLPEOPLE (ID, EMAIL) VALUES (:ID, :EMAIL)");
        // One prepared statement inserts all 1000 rows, bringing the table to 1002.
        for (int i = 0; i < 1000; ++i) {
            insert.setParam("ID", QString("M%1").arg(i));
            insert.setParam("EMAIL", QString("m%1@rig.test").arg(i));
            insert.exec();
        }
    }
    trans->commit();
    Dataset ds(db.dm().dbFBAuto, *trans);
    configure(ds, "SELECT * FROM EMLPEOPLE ORDER BY EMAIL", "EMLPEOPLE", "ID");
    ds.afterInsert = [](Dataset& d) { d.setFieldValue("ID", "NEWROW"); };
    // open(50) reads the first 50 rows and each fetchMore adds the fetch chunk of 100, so the
    // model goes from 50 to 150 rows.
    ds.open(50);
    DatasetModel model(ds);
    model.setFetchChunk(100);
    model.setCaptionFunction([](const QString& f) { return f.toLower(); });
    EXPECT_EQ(model.rowCount(), 50);
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 150);
    // SELECT * orders the columns ID, STATUS, EMAIL, so column 2 is EMAIL, shown through the
    // lower-casing caption function.
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "email");

    const QModelIndex email = model.index(0, 2);
    EXPECT_TRUE(model.setData(email, "aaa@rig.test"));
    EXPECT_EQ(model.data(email).toString(), "aaa@rig.test"); // shown trimmed

    const int row = model.appendRow();
    // Appending first fetches all remaining rows: 1002 existing rows give the new row index 1002
    // and a total of 1003.
    EXPECT_EQ(row, 1002);
    EXPECT_EQ(model.rowCount(), 1003);
    EXPECT_EQ(model.data(model.index(row, 0)).toString(), "NEWROW");
    // With auto-commit, both the new row and the edited email are visible to another transaction.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMLPEOPLE WHERE ID = 'NEWROW'").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMLPEOPLE WHERE EMAIL = 'aaa@rig.test'").toInt(), 1);
}
