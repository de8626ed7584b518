// The main window's ways into bounce management: "Maintain bounced
// emails..." and "Bounced mail text..." open their windows, and the
// "deletebounce" link purges the shown list after its question.
#include "MenuFixture.h"

#include "DatasetGrid.h"
#include "ufrmBounceEmails.h"
#include "ufrmSetupBounceMsg.h"

#include <QAbstractItemModel>
#include <QTableView>

namespace mox::test {
namespace {

// Tests the main window's bounce commands through MenuFixture, with EMLPEOPLE as the subscriber
// list and two auto-responders, one with a list table and one without. startWithList builds that
// state and empties the recorded message boxes, so each purge test checks only the boxes its own
// command raised. Each test seeds the bounce register with bounced(), fires the "deletebounce"
// link and checks the boxes. It then compares stored() against subscribers(): stored() counts what
// is in the table, while subscribers() reads the grid's model, so together they show both the
// deletion and the reload of the list.
class BounceCommands : public MenuFixture {
protected:
    // Alpha shows EMLPEOPLE with three subscribers; Empty has no list table.
    void startWithList()
    {
        // A fatal assertion here ends only this helper, not the calling test, so a failed start
        // shows up as later failures too.
        ASSERT_TRUE(startProgram());
        // The list table and its rows go in before showAndWaitForStart, so the first list read
        // already finds three subscribers.
        exec("CREATE TABLE EMLPEOPLE (ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, FOLLOWUPDATE DATEVALUE, "
             "FOLLOWUP INTEGERVALUE, CONSTRAINT PK_EMLPEOPLE PRIMARY KEY (ID))");
        exec("INSERT INTO EMLPEOPLE (ID, STATUS, EMAIL, FOLLOWUP) VALUES ('K1', 0, 'ann@rig.test', 0)");
        exec("INSERT INTO EMLPEOPLE (ID, STATUS, EMAIL, FOLLOWUP) VALUES ('K2', 0, 'bob@rig.test', 0)");
        exec("INSERT INTO EMLPEOPLE (ID, STATUS, EMAIL, FOLLOWUP) VALUES ('K3', 0, 'cid@rig.test', 0)");
        // Alpha (ID 3) names EMLPEOPLE and is the responder selected at start; Empty (ID 4) has a
        // blank table name for the fallback test.
        exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (3, 'Alpha', 'EMLPEOPLE')");
        exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (4, 'Empty', '')");
        showAndWaitForStart();
        ASSERT_EQ(subscribers(), 3);
        boxes.clear(); // those of the first start
    }
    void bounced(const QString& email)
    {
        // Only EMAIL decides what the purge removes; the phrase ID is the same for every row.
        exec(QStringLiteral("INSERT INTO TBLBOUNCEEMAIL (EMAIL, BOUNCEID) VALUES ('%1', 'P1')").arg(email));
    }
    // Counts rows in the grid's model rather than the table, so it changes only when the list is
    // read again.
    int subscribers() const { return menu->gridEmail->view()->model()->rowCount(); }
    int stored() { return scalar("SELECT COUNT(*) FROM EMLPEOPLE").toInt(); }
};

TEST_F(BounceCommands, ActionsOpenTheRegisterAndThePhrasesOnTheirPages)
{
    ASSERT_TRUE(startProgram());
    // Both rows go in before the window starts, so each window should list exactly one row.
    exec("INSERT INTO TBLBOUNCEEMAIL (EMAIL, BOUNCEID) VALUES ('gone@rig.test', 'P1')");
    exec("INSERT INTO TBLBOUNCEMSG (ID, BOUNCEMSG) VALUES ('P1', 'undelivered mail')");
    showAndWaitForStart();

    // Looked up by object name; the ASSERT_TRUE below keeps a missing action from being
    // dereferenced.
    QAction* registerAction = menu->named<QAction>("Process_FindEmail");
    QAction* phrasesAction = menu->named<QAction>("Setup_Bounced");
    ASSERT_TRUE(registerAction && phrasesAction);
    EXPECT_EQ(registerAction->text(), "Maintain bounced emails...");
    EXPECT_EQ(phrasesAction->text(), "Bounced mail text...");
    EXPECT_TRUE(registerAction->isEnabled());
    EXPECT_TRUE(phrasesAction->isEnabled());

    int registerRows = -1;
    // The callback runs when the window appears, records its row count and closes it; happened()
    // proves it ran.
    WhenWindowShows<TfrmBounceEmails> lookAtRegister([&](TfrmBounceEmails& window) {
        registerRows = window.cxGridBounce->model()->rowCount();
        window.close();
    });
    registerAction->trigger();
    EXPECT_TRUE(lookAtRegister.happened());
    EXPECT_EQ(registerRows, 1);

    int phraseRows = -1;
    WhenWindowShows<TfrmSetupBounceMsg> lookAtPhrases([&](TfrmSetupBounceMsg& window) {
        phraseRows = window.gridBounceMsg->view()->model()->rowCount();
        window.close();
    });
    phrasesAction->trigger();
    EXPECT_TRUE(lookAtPhrases.happened());
    EXPECT_EQ(phraseRows, 1);
    EXPECT_EQ(errorBoxes(), 0);
}

// Three addresses are bounced but only ann and cid are subscribers, so 2 are removed and bob alone
// stays (3 - 2 = 1).
TEST_F(BounceCommands, PurgeAsksThenRemovesTheBouncedAddressesAndTellsHowMany)
{
    startWithList();
    bounced("ann@rig.test");
    bounced("cid@rig.test");
    bounced("other@rig.test");
    menu->lnkEditResponderAnchorClick("deletebounce");
    ASSERT_EQ(boxes.size(), 2);
    // The two lines of the question are joined by a bare "\r".
    EXPECT_EQ(boxes.at(0).content, "This will remove bounced emails from the auto responder\rDo you wish to continue");
    EXPECT_EQ(boxes.at(0).buttons, MsgButton::Yes | MsgButton::No);
    EXPECT_EQ(boxes.at(0).icon, MsgIcon::Question);
    EXPECT_EQ(boxes.at(0).defaultButton, MsgDefault::No);
    EXPECT_EQ(boxes.at(1).content, "Total emails removed from list = 2");
    EXPECT_EQ(boxes.at(1).buttons, MsgButtons(MsgButton::Ok));
    EXPECT_EQ(boxes.at(1).icon, MsgIcon::Information);
    EXPECT_EQ(stored(), 1);
    // The subscriber list has been read again.
    EXPECT_EQ(subscribers(), 1);
    // The reload keeps responder 3 selected rather than moving the selection.
    EXPECT_EQ(menu->selectedResponderId().toInt(), 3);
}

TEST_F(BounceCommands, PurgeOfACleanListReportsNone)
{
    startWithList();
    bounced("other@rig.test");
    // The padded link name still runs the purge, as the two boxes show.
    menu->lnkEditResponderAnchorClick(" deletebounce ");
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes.at(1).content, "Total emails removed from list = 0");
    EXPECT_EQ(stored(), 3);
    EXPECT_EQ(subscribers(), 3);
}

TEST_F(BounceCommands, PurgeDeclinedRemovesNothing)
{
    startWithList();
    bounced("ann@rig.test");
    answer = [](const MessageBoxRequest&) { return int(MsgResult::No); };
    menu->lnkEditResponderAnchorClick("deletebounce");
    // Declining shows only the question; no total is reported.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(stored(), 3);
    EXPECT_EQ(subscribers(), 3);
}

// A box that cannot be shown answers nothing: the purge does not run.
TEST_F(BounceCommands, PurgeWithoutAnAnswerRemovesNothing)
{
    startWithList();
    bounced("ann@rig.test");
    answer = [](const MessageBoxRequest&) { return int(MsgResult::Failed); };
    menu->lnkEditResponderAnchorClick("deletebounce");
    EXPECT_EQ(stored(), 3);
}

// With an auto-responder without a list table selected, the purge works on
// the list shown last.
TEST_F(BounceCommands, PurgeWithoutAListOfItsOwnWorksOnTheListShownLast)
{
    startWithList();
    bounced("bob@rig.test");
    // Row 1 of the responder list is Empty, ID 4, as the next assertion checks.
    ASSERT_TRUE(menu->selectResponder(1));
    ASSERT_EQ(menu->selectedResponderId().toInt(), 4);
    menu->lnkEditResponderAnchorClick("deletebounce");
    ASSERT_EQ(boxes.size(), 2);
    // bob is removed from EMLPEOPLE, the list shown before the switch: 3 - 1 = 2 remain.
    EXPECT_EQ(boxes.at(1).content, "Total emails removed from list = 1");
    EXPECT_EQ(stored(), 2);
}

TEST_F(BounceCommands, PurgeBeforeAnyListWasShownReportsTheErrorAndChangesNothing)
{
    ASSERT_TRUE(startProgram());
    // No list table and no Alpha here, so no list has been shown yet when the purge runs.
    exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (4, 'Empty', '')");
    exec("INSERT INTO TBLBOUNCEEMAIL (EMAIL, BOUNCEID) VALUES ('gone@rig.test', 'P1')");
    showAndWaitForStart();
    boxes.clear();
    menu->lnkEditResponderAnchorClick("deletebounce");
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes.at(1).icon, MsgIcon::Information);
    // The second box carries an error text, not the total, yet keeps the information icon.
    EXPECT_FALSE(boxes.at(1).content.startsWith("Total emails removed"));
    EXPECT_FALSE(boxes.at(1).content.isEmpty());
    // The register itself keeps its row: the purge removes subscribers, not register entries.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TBLBOUNCEEMAIL").toInt(), 1);
}

} // namespace
} // namespace mox::test
