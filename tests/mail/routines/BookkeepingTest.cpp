// The shared database routines: what they record, and which failures they
// swallow, return or raise.
#include "Bookkeeping.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace mox;

namespace {

// Each test gets an empty database of its own through this member.
class Bookkeeping : public ::testing::Test {
protected:
    test::TestDatabase db;
};

} // namespace

TEST_F(Bookkeeping, HistoryIsRecordedCutToItsColumnsAndFoundAgain)
{
    const QString longResult(100, 'x');
    // The result column holds 40 characters: the 100-character result is stored as its first 40.
    AddEmailHistory(5, 2, "ann@rig.test", longResult);
    // A 99-character address, 90 letters plus "@rig.test", is stored as 80 characters, as the next
    // check shows.
    AddEmailHistory(5, 3, QString(90, 'a') + "@rig.test", "OK");
    EXPECT_EQ(db.scalar("SELECT SENDRESULT FROM TBLEMAILHISTORY WHERE FOLLOWUP = 2").toString(), QString(40, 'x'));
    EXPECT_EQ(db.scalar("SELECT CHAR_LENGTH(TRIM(EMAIL)) FROM TBLEMAILHISTORY WHERE FOLLOWUP = 3").toInt(), 80);
    // The row's ID comes out 36 characters long after trimming.
    EXPECT_EQ(db.scalar("SELECT CHAR_LENGTH(TRIM(ID)) FROM TBLEMAILHISTORY WHERE FOLLOWUP = 2").toInt(), 36);
    // The lookup matches response, follow-up and address together: changing either number gives
    // false even for the same address.
    EXPECT_TRUE(IsEmailAlreadySent(5, 2, "ann@rig.test"));
    EXPECT_FALSE(IsEmailAlreadySent(5, 3, "ann@rig.test"));
    EXPECT_FALSE(IsEmailAlreadySent(6, 2, "ann@rig.test"));
}

TEST_F(Bookkeeping, BounceRegisterReturnsItsOutcomeAsText)
{
    // An address of blanks only is refused with this text and nothing is stored.
    EXPECT_EQ(AddBouncedEmail("   ", "P1", "line"), "No Email address");
    EXPECT_EQ(AddBouncedEmail("gone@rig.test", "P1", "mox_Dest_Email: gone@rig.test"), "Email added");
    // The second insert of the same address fails; the database's error comes back as text rather
    // than being thrown, and it mentions a violation.
    const QString second = AddBouncedEmail("gone@rig.test", "P1", "again");
    EXPECT_NE(second, "Email added");
    EXPECT_TRUE(second.contains("violation", Qt::CaseInsensitive)) << second.toStdString();
    EXPECT_TRUE(IsEmailBounced("gone@rig.test"));
    EXPECT_FALSE(IsEmailBounced("Gone@rig.test")); // the register compares exactly
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLBOUNCEEMAIL").toInt(), 1);
    // The stored line is the one from the successful call, not from the refused one.
    EXPECT_EQ(db.scalar("SELECT BOUNCERESULT FROM TBLBOUNCEEMAIL").toString(), "mox_Dest_Email: gone@rig.test");
}

// The pass keeps one lookup over a whole sequence in a transaction that
// stays active: an address registered meanwhile must be seen, and a
// transaction that has ended counts as "not bounced", never as an error.
TEST_F(Bookkeeping, BounceLookupSeesAddressesRegisteredWhileItsTransactionRuns)
{
    // The lookup runs inside this read-committed transaction, started before the address exists.
    Transaction t(db.dm().dbFBAuto, TransactionKind::ReadCommittedWait);
    t.start();
    BounceLookup lookup(db.dm().dbFBAuto, t);
    EXPECT_FALSE(lookup.isBounced("gone@rig.test"));
    // Registered after the lookup's first query, the address must be found by the next one, as the
    // same transaction sees the row once it is written.
    ASSERT_EQ(AddBouncedEmail("gone@rig.test", "P1", "line"), "Email added");
    EXPECT_TRUE(lookup.isBounced("gone@rig.test"));
    EXPECT_TRUE(lookup.isBounced("gone@rig.test")); // asked again over the same statement
    EXPECT_FALSE(lookup.isBounced("Gone@rig.test"));
    // After the rollback the lookup's transaction has ended; isBounced() must then report false
    // rather than raise.
    t.rollback();
    EXPECT_FALSE(lookup.isBounced("gone@rig.test"));
}

// The stored phrase must appear whole in the subject, in any case; a phrase of blanks matches
// nothing, not even an empty subject.
TEST_F(Bookkeeping, BouncePhraseMustBeContainedInTheSubject)
{
    db.exec("INSERT INTO TBLBOUNCEMSG (ID, BOUNCEMSG) VALUES ('P-UNDELIV', 'Undelivered Mail')");
    db.exec("INSERT INTO TBLBOUNCEMSG (ID, BOUNCEMSG) VALUES ('P-BLANK', '   ')");
    struct Case {
        const char* subject;
        const char* id; // empty: no match
    } cases[] = {
        {"Undelivered Mail Returned to Sender", "P-UNDELIV"},
        {"undelivered mail returned to sender", "P-UNDELIV"},
        {"Re: your order", ""},
        {"", ""},
        {"Undelivered", ""}, // a part of the phrase is not enough
        {"it's Undelivered Mail'); DELETE FROM TBLBOUNCEMSG; --", "P-UNDELIV"},
    };
    for (const Case& c : cases) {
        const BounceMatch m = FindBounceMessage(QString::fromUtf8(c.subject));
        EXPECT_EQ(m.found, *c.id != '\0') << c.subject;
        EXPECT_EQ(m.id, QString(c.id)) << c.subject;
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLBOUNCEMSG").toInt(), 2);
}

TEST_F(Bookkeeping, RemovalRegisterSwallowsWhatDoesNotFit)
{
    AddRemoval("o'brien@rig.test", "Newsletter");
    // The apostrophe in the first address is stored as written; the 31-character title does not
    // fit its column, so that insert fails quietly and only one row remains.
    AddRemoval("x@rig.test", QString(31, 'T')); // longer than the column: refused, swallowed
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLREMOVAL").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT EMAIL FROM TBLREMOVAL").toString().trimmed(), "o'brien@rig.test");
    // The shared write transaction is left clean for the next routine.
    EXPECT_FALSE(db.dm().TransWrite.active());
}

TEST_F(Bookkeeping, SpecialMailingsAreNumberedDownwards)
{
    // With no special mailing for response 7 yet, the first is -1.
    EXPECT_EQ(GetNextSpecialMailingNo(7), -1);
    db.exec("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP) VALUES (2, 7, -1)");
    db.exec("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP) VALUES (3, 7, -2)");
    db.exec("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP) VALUES (4, 7, 1)");
    db.exec("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP) VALUES (5, 8, -5)");
    // Response 7 already uses -1 and -2, so the next number down is -3; the positive follow-up and
    // response 8's -5 do not count.
    EXPECT_EQ(GetNextSpecialMailingNo(7), -3);
}

TEST_F(Bookkeeping, FollowUpDateReadsTheMessageTiming)
{
    const QDate today(2026, 6, 10); // a Wednesday
    // Each row's FOLLOWWHEN and DELAY columns decide how far past the given day the follow-up
    // falls; rows are found by response 7 and the follow-up number.
    db.exec("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, FOLLOWWHEN, DELAY) VALUES (2, 7, 2, 0, 2)");
    db.exec("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, FOLLOWWHEN, DELAY) VALUES (3, 7, 3, 25, 38)");
    db.exec("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, FOLLOWWHEN, DELAY) VALUES (4, 7, 4, 3, 99)");
    EXPECT_EQ(GetFollowUpDate(7, 2, today, today), QDate(2026, 6, 15));
    EXPECT_EQ(GetFollowUpDate(7, 3, today, today), QDate(2026, 7, 31));
    EXPECT_EQ(GetFollowUpDate(7, 4, today, today), QDate(2026, 6, 13)); // an impossible delay counts as none
    EXPECT_EQ(GetFollowUpDate(7, 9, today, today), today);             // no such message: due today
}

// With no database the routines split: queries that return data raise DatabaseError, the writes
// swallow the failure, IsEmailBounced() answers false, and AddBouncedEmail() reports through its
// returned text.
TEST(BookkeepingWithoutDatabase, RaisingRoutinesRaiseAndSwallowingOnesStayQuiet)
{
    EXPECT_THROW(GetNextSpecialMailingNo(1), DatabaseError);
    EXPECT_THROW(FindBounceMessage("Undelivered"), DatabaseError);
    EXPECT_THROW(GetFollowUpDate(1, 1, QDate::currentDate()), DatabaseError);
    EXPECT_NO_THROW(AddEmailHistory(1, 1, "a@rig.test", "OK"));
    EXPECT_NO_THROW(AddRemoval("a@rig.test", "T"));
    EXPECT_FALSE(IsEmailBounced("a@rig.test"));
    EXPECT_EQ(AddBouncedEmail("a@rig.test", "P", "x"), "Database is not connected");
}
