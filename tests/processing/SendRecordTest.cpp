// The record of accepted sends: one recorder keeps its statements across
// the commits of a whole sequence, a refused record leaves nothing behind
// and does not spoil the next one.
#include "SendRecord.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace mox;

namespace {

// A fixture with two list tables, EMLONE and EMLTWO, each holding rows R1 and R2 at FOLLOWUP 0, so
// a test can tell exactly which table and which row a record touched.
class SendRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* table : {"EMLONE", "EMLTWO"}) {
            // Both %1 markers take the same name, so EMLONE gets the key constraint PK_EMLONE and
            // EMLTWO gets PK_EMLTWO.
            db.exec(QStringLiteral("CREATE TABLE %1 (ID VARCHAR(10) NOT NULL, FOLLOWUP INTEGER, FOLLOWUPDATE DATE, "
                                   "CONSTRAINT PK_%1 PRIMARY KEY (ID))")
                        .arg(QString::fromLatin1(table)));
            // Rows start at FOLLOWUP 0 with no FOLLOWUPDATE, so a 1 read back later can only have
            // come from a record.
            for (const char* id : {"R1", "R2"})
                db.exec(QStringLiteral("INSERT INTO %1 (ID, FOLLOWUP) VALUES ('%2', 0)")
                            .arg(QString::fromLatin1(table), QString::fromLatin1(id)));
        }
    }
    // Every send uses one key column ID, follow-up 1, the same date, responder 2 and sequence 1;
    // only the table, the row id and the address vary between calls.
    static AcceptedSend send(const QString& table, const QString& id, const QString& email)
    {
        AcceptedSend s;
        s.table = table;
        s.keyFields = {QStringLiteral("ID")};
        s.keyValues = {id};
        s.fldFollowUp = QStringLiteral("FOLLOWUP");
        s.followUp = 1;
        s.fldFollowUpDate = QStringLiteral("FOLLOWUPDATE");
        s.followUpDate = QDate(2026, 7, 1);
        s.responderId = 2;
        s.sequenceNo = 1;
        s.email = email;
        return s;
    }
    // The table and id are spliced into the statement as text, so they must not contain quotes.
    int followUp(const QString& table, const QString& id)
    {
        return db.scalar(QStringLiteral("SELECT FOLLOWUP FROM %1 WHERE ID = '%2'").arg(table, id)).toInt();
    }
    // The number of TBLEMAILHISTORY rows for this address; 0 means nothing was written for it.
    int history(const QString& email)
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM TBLEMAILHISTORY WHERE EMAIL = '%1'").arg(email)).toInt();
    }

    test::TestDatabase db;
};

} // namespace

TEST_F(SendRecordTest, OneRecorderRecordsSendAfterSendAcrossCommitsAndTables)
{
    Transaction t(db.dm().dbFBAuto, TransactionKind::ReadCommittedWait);
    SendRecorder recorder(db.dm().dbFBAuto, t);
    recorder.record(send(QStringLiteral("EMLONE"), QStringLiteral("R1"), QStringLiteral("ann@rig.test")));
    recorder.record(send(QStringLiteral("EMLONE"), QStringLiteral("R2"), QStringLiteral("bob@rig.test")));
    // advanceRow moves the row on but writes no history line: eve's count stays 0 below while
    // EMLTWO R2 reaches 1.
    recorder.advanceRow(send(QStringLiteral("EMLTWO"), QStringLiteral("R2"), QStringLiteral("eve@rig.test")));
    EXPECT_FALSE(t.active()); // each record is committed at once

    EXPECT_EQ(followUp(QStringLiteral("EMLONE"), QStringLiteral("R1")), 1);
    EXPECT_EQ(followUp(QStringLiteral("EMLONE"), QStringLiteral("R2")), 1);
    // EMLTWO R1 stays at 0, which shows that advanceRow is keyed by both the table and the id.
    EXPECT_EQ(followUp(QStringLiteral("EMLTWO"), QStringLiteral("R1")), 0);
    EXPECT_EQ(followUp(QStringLiteral("EMLTWO"), QStringLiteral("R2")), 1);
    EXPECT_EQ(history(QStringLiteral("ann@rig.test")), 1);
    EXPECT_EQ(history(QStringLiteral("bob@rig.test")), 1);
    EXPECT_EQ(history(QStringLiteral("eve@rig.test")), 0);
}

TEST_F(SendRecordTest, RefusedRecordLeavesNothingAndTheNextOneStillGoesIn)
{
    db.exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by the test'"));
    // The trigger fires before the insert, so only ann's history row is refused; any other address
    // goes in.
    db.exec(QStringLiteral("CREATE TRIGGER T_REFUSE FOR TBLEMAILHISTORY BEFORE INSERT AS BEGIN "
                           "IF (NEW.EMAIL = 'ann@rig.test') THEN EXCEPTION E_REFUSED; END"));
    Transaction t(db.dm().dbFBAuto, TransactionKind::ReadCommittedWait);
    SendRecorder recorder(db.dm().dbFBAuto, t);
    // After the throw, ann's row also keeps FOLLOWUP 0, so the row update and the history insert
    // stand or fall together.
    EXPECT_THROW(recorder.record(send(QStringLiteral("EMLONE"), QStringLiteral("R1"), QStringLiteral("ann@rig.test"))),
                 DatabaseError);
    EXPECT_FALSE(t.active());
    // The same recorder and transaction are used again after the failure, and this record still
    // goes in.
    recorder.record(send(QStringLiteral("EMLONE"), QStringLiteral("R2"), QStringLiteral("bob@rig.test")));

    EXPECT_EQ(followUp(QStringLiteral("EMLONE"), QStringLiteral("R1")), 0);
    EXPECT_EQ(history(QStringLiteral("ann@rig.test")), 0);
    EXPECT_EQ(followUp(QStringLiteral("EMLONE"), QStringLiteral("R2")), 1);
    EXPECT_EQ(history(QStringLiteral("bob@rig.test")), 1);
}
