// The grid model when the database refuses: every operation reports the
// refusal once through databaseError() and returns failure; nothing is
// thrown into the caller (in the program, Qt's view code).
#include "Dataset.h"
#include "DatasetModel.h"
#include "TestDatabase.h"
#include "Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

using namespace mox;

namespace {

struct RefusalCase {
    const char* name;
    // Extra statements before the dataset opens.
    std::vector<const char*> setup;
    // Statements after it opened (from another transaction).
    std::vector<const char*> meanwhile;
    // The operation; returns whether it succeeded.
    std::function<bool(DatasetModel&)> act;
    const char* reported; // part of the database's message
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedModelOperation : public ::testing::TestWithParam<RefusalCase> {
protected:
    void SetUp() override
    {
        // BROKEN cannot be computed for a row with FOLLOWUP 7: such a row
        // cannot be read. The index lets rows stream in address order.
        db.exec("CREATE TABLE EMLCHECK (ID RECID, EMAIL EMAILADDR, FOLLOWUP INTEGERVALUE, "
                "BROKEN COMPUTED BY (1 / (FOLLOWUP - 7)), CONSTRAINT PK_EMLCHECK PRIMARY KEY (ID))");
        db.exec("CREATE INDEX IX_EMLCHECK_EMAIL ON EMLCHECK (EMAIL)");
        db.exec("INSERT INTO EMLCHECK (ID, EMAIL, FOLLOWUP) WITH RECURSIVE R (N) AS (SELECT 0 FROM RDB$DATABASE "
                "UNION ALL SELECT N + 1 FROM R WHERE N < 299) "
                "SELECT 'K' || LPAD(N, 4, '0'), 'p' || LPAD(N, 4, '0') || '@rig.test', 0 FROM R");
        trans = std::make_unique<Transaction>(db.dm().dbFBAuto, TransactionKind::ReadCommittedWait);
    }

    test::TestDatabase db;
    std::unique_ptr<Transaction> trans;
};

TEST_P(RefusedModelOperation, IsReportedOnceAndNothingIsThrown)
{
    const RefusalCase& c = GetParam();
    for (const char* sql : c.setup)
        db.exec(sql);
    Dataset ds(db.dm().dbFBAuto, *trans);
    ds.setSelectSql("SELECT * FROM EMLCHECK ORDER BY EMAIL");
    ds.setUpdateTable("EMLCHECK");
    ds.setKeyFields("ID");
    ds.setAutoCommit(true);
    // A key that is taken: a new row is refused.
    ds.afterInsert = [](Dataset& d) { d.setFieldValue("ID", "K0001"); };
    ds.open(50);
    DatasetModel model(ds);
    model.setFetchChunk(100);
    QStringList reported;
    QObject::connect(&model, &DatasetModel::databaseError, [&](const QString& message) { reported << message; });
    for (const char* sql : c.meanwhile)
        db.exec(sql);

    bool succeeded = true;
    EXPECT_NO_THROW(succeeded = c.act(model));
    EXPECT_FALSE(succeeded);
    ASSERT_EQ(reported.size(), 1) << reported.join(" | ").toStdString();
    EXPECT_TRUE(reported.first().contains(c.reported, Qt::CaseInsensitive)) << reported.first().toStdString();
    // The model tells the view no more rows than the dataset holds, and the
    // table holds what it held.
    EXPECT_LE(model.rowCount(), ds.rowCount());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMLCHECK").toInt(), 300);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMLCHECK WHERE EMAIL NOT LIKE 'p%'").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, RefusedModelOperation,
    ::testing::Values(
        RefusalCase{"FetchWhileScrolling",
                    {"UPDATE EMLCHECK SET FOLLOWUP = 7 WHERE ID = 'K0250'"},
                    {},
                    [](DatasetModel& m) {
                        while (m.canFetchMore({}))
                            m.fetchMore({});
                        return m.rowCount() == 300;
                    },
                    "divide"},
        RefusalCase{"EditWiderThanTheColumn", {}, {},
                    [](DatasetModel& m) { return m.setData(m.index(0, 1), QString(100, 'x') + "@rig.test"); },
                    "truncation"},
        RefusalCase{"NewRowWithATakenKey", {}, {},
                    [](DatasetModel& m) { return m.appendRow() >= 0; }, "PRIMARY or UNIQUE"},
        RefusalCase{"DeleteRefusedByATrigger",
                    {"CREATE EXCEPTION E_KEEP 'kept by the list owner'",
                     "CREATE TRIGGER T_KEEP FOR EMLCHECK BEFORE DELETE AS BEGIN EXCEPTION E_KEEP; END"},
                    {},
                    [](DatasetModel& m) { return m.deleteRow(0); }, "kept by the list owner"},
        RefusalCase{"RefreshOfAnUnreadableRow", {}, {"UPDATE EMLCHECK SET FOLLOWUP = 7 WHERE ID = 'K0000'"},
                    [](DatasetModel& m) { return m.refresh(); }, "divide"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

} // namespace
