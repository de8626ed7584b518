// The sequence engine: the number a new message gets, and deleting one
// message with its attachment rows in one commit.
#include "FollowUpSequence.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace mox::test {
namespace {

class FollowUpSequenceEngine : public ::testing::Test {
protected:
    // Inserts one TBLRESPONDER row: ID is the row key, responder goes to IDRESPONSE and number to
    // FOLLOWUP, with TITLE always 'M'; the values are spliced into the SQL text with arg.
    void message(int id, int responder, int number)
    {
        db.exec(QStringLiteral("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, TITLE) VALUES (%1, %2, %3, 'M')")
                    .arg(id)
                    .arg(responder)
                    .arg(number));
    }
    // Attachment rows are keyed by a string ID, and the file name comes from it, so
    // attachment("A", 5, 2) stores '/tmp/A.pdf' against responder 5, number 2.
    void attachment(const QString& id, int responder, int number)
    {
        db.exec(QStringLiteral("INSERT INTO TBLATTACHMENT (ID, IDRESPONSE, FOLLOWUP, FILENAME) "
                               "VALUES ('%1', %2, %3, '/tmp/%1.pdf')")
                    .arg(id)
                    .arg(responder)
                    .arg(number));
    }

    TestDatabase db;
};

TEST_F(FollowUpSequenceEngine, NextNumberIsHighestPlusOneIgnoringSpecialMailingsAndOtherResponders)
{
    struct Case {
        const char* name;
        QList<int> numbers; // of responder 5
        int next;
    } const cases[] = {
        {"empty", {}, 1},
        {"only special mailings", {-1, -2}, 1},
        {"only message 0", {0}, 1},
        {"with a gap", {1, 3, -4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table and re-adds responder 6's number 9, which would
        // give 10 if other responders were counted.
        db.exec("DELETE FROM TBLRESPONDER");
        message(900, 6, 9); // another auto-responder's sequence
        int id = 1;
        for (int n : c.numbers)
            message(id++, 5, n);
        EXPECT_EQ(nextFollowUpNumber(db.dm(), 5), c.next);
    }
}

TEST_F(FollowUpSequenceEngine, DeleteTakesTheMessageAndOnlyItsAttachments)
{
    message(11, 5, 1);
    message(12, 5, 2);
    message(13, 6, 2);
    attachment("A", 5, 2);
    attachment("B", 5, 2);
    attachment("C", 5, 1);
    attachment("D", 6, 2);
    // Removes message ID 12 (responder 5, number 2) together with attachments A and B. C has a
    // different number and D a different responder, so both stay, as do messages 11 and 13.
    deleteFollowUp(db.dm(), 5, 12, 2);
    EXPECT_EQ(db.scalar("SELECT LIST(ID, ',') FROM (SELECT ID FROM TBLRESPONDER ORDER BY ID)").toString(), "11,13");
    // TRIM strips any padding stored with the ID, so the list compares as plain letters.
    EXPECT_EQ(db.scalar("SELECT LIST(TRIM(ID), ',') FROM (SELECT ID FROM TBLATTACHMENT ORDER BY ID)").toString(),
              "C,D");
}

} // namespace
} // namespace mox::test
