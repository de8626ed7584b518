// The main window's ways into the authoring windows: "New Auto
// responder...", "Edit Auto responders..." and the "followup" link, each
// followed by the list reload.
#include "MenuFixture.h"
#include "TestDatabase.h"

#include "ufrmAutoResponder.h"
#include "ufrmFollowUps.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace mox::test {
namespace {

// MenuFixture extended with a reader for the titles the main window's responder grid currently
// shows.
class AuthoringCommands : public MenuFixture {
protected:
    QStringList shownTitles() const
    {
        // Takes column 0 of each row, trimmed; with no model, the list stays empty.
        QStringList titles;
        QAbstractItemModel* model = menu->cxGridResponse->model();
        for (int r = 0; model && r < model->rowCount(); ++r)
            titles << model->index(r, 0).data().toString().trimmed();
        return titles;
    }
};

TEST_F(AuthoringCommands, NewAutoResponderIsListedWithItsTitleAfterwards)
{
    ASSERT_TRUE(startProgram());
    showAndWaitForStart();
    // The action is looked up by its object name, whose spelling is used as it stands.
    QAction* newResponder = menu->named<QAction>("edti_NewResponder");
    ASSERT_TRUE(newResponder);
    EXPECT_EQ(newResponder->text(), "New Auto responder...");
    EXPECT_TRUE(newResponder->isEnabled());
    // The lambda drives the editor window once it is shown; happened() tells afterwards whether it
    // ran.
    WhenWindowShows<TfrmAutoResponder> typeTitle([](TfrmAutoResponder& window) {
        window.edtTitle->setFocus();
        window.edtTitle->selectAll();
        // The existing title is selected first, so the typed text replaces it.
        QTest::keyClicks(window.edtTitle, "Spring offers");
        window.btnOK->click();
    });
    // The title list is checked after the trigger returns, so the reload must already have taken
    // place.
    newResponder->trigger();
    EXPECT_TRUE(typeTitle.happened());
    EXPECT_EQ(shownTitles(), QStringList({"Spring offers"}));
    EXPECT_EQ(errorBoxes(), 0);
}

TEST_F(AuthoringCommands, EditOpensTheSelectedResponderAndTheListShowsTheChange)
{
    ASSERT_TRUE(startProgram());
    // Rows are inserted after the program starts but before the window is shown, so the first list
    // load includes them.
    exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (5, 'Alpha', '')");
    exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (6, 'Beta', '')");
    showAndWaitForStart();
    // Row 1 is Beta, the second of the two responders, so the editor is expected to open ID 6.
    ASSERT_TRUE(menu->selectResponder(1));
    QVariant editedId;
    WhenWindowShows<TfrmAutoResponder> rename([&](TfrmAutoResponder& window) {
        editedId = window.responderId();
        EXPECT_EQ(window.edtTitle->text(), "Beta");
        window.edtTitle->setText("Beta two");
        // setText does not emit textEdited, so the signal is raised by hand to mark the title as
        // changed.
        window.edtTitle->textEdited("Beta two");
        // Closing the window, not OK, must be enough to save.
        window.close(); // closing saves
    });
    menu->named<QAction>("edit_autoResponder")->trigger();
    EXPECT_EQ(editedId.toInt(), 6);
    // The reload shows the renamed title in the same row.
    EXPECT_EQ(shownTitles(), QStringList({"Alpha", "Beta two"}));
}

TEST_F(AuthoringCommands, FollowupLinkOpensTheSequenceOfTheSelectedResponder)
{
    ASSERT_TRUE(startProgram());
    exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (5, 'Alpha', '')");
    exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (6, 'Beta', '')");
    // Two follow-up messages belong to Beta, so the sequence window should list two rows.
    exec("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, TITLE) VALUES (1, 6, 1, 'Welcome')");
    exec("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, TITLE) VALUES (2, 6, 2, 'Tips')");
    showAndWaitForStart();
    ASSERT_TRUE(menu->selectResponder(1));
    int shownFor = 0;
    int rows = -1;
    WhenWindowShows<TfrmFollowUps> look([&](TfrmFollowUps& window) {
        shownFor = window.ResponderId;
        rows = window.cxGridResponder->model()->rowCount();
        window.close();
    });
    // The link handler is called with the anchor name it acts on.
    menu->lnkEditResponderAnchorClick("followup");
    EXPECT_TRUE(look.happened());
    EXPECT_EQ(shownFor, 6);
    EXPECT_EQ(rows, 2);
    // The selection stays on the responder whose sequence was opened.
    EXPECT_EQ(menu->selectedResponderId().toInt(), 6);
}

// The main window shows the list table of the selected auto-responder in its
// subscriber grid while the editor removes that auto-responder and its table.
TEST_F(AuthoringCommands, RemovingTheShownResponderDropsItsShownTable)
{
    ASSERT_TRUE(startProgram());
    // A list table with the standard columns, which the selected responder links as its subscriber
    // table.
    exec("CREATE TABLE EMLPEOPLE (ID CHAR(36) NOT NULL PRIMARY KEY, STATUS INTEGER, EMAIL VARCHAR(80), "
         "FOLLOWUPDATE DATE, FOLLOWUP INTEGER)");
    exec("INSERT INTO EMLPEOPLE (ID, STATUS, EMAIL) VALUES ('1', 0, 'a@example.test')");
    exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME, FLDEMAIL, FLDSTATUS, FLDFOLLOWUP, FLDFOLLOWUPDATE) "
         "VALUES (5, 'Alpha', 'EMLPEOPLE', 'EMAIL', 'STATUS', 'FOLLOWUP', 'FOLLOWUPDATE')");
    showAndWaitForStart();
    // Before removal, the subscriber grid shows the single row of the linked table.
    ASSERT_EQ(menu->gridEmail->view()->model()->rowCount(), 1);
    WhenWindowShows<TfrmAutoResponder> remove([](TfrmAutoResponder& window) { window.btnRemove->click(); });
    menu->named<QAction>("edit_autoResponder")->trigger();
    EXPECT_TRUE(remove.happened());
    EXPECT_EQ(errorBoxes(), 0);
    // The last box must be the completion notice, so no error came after the removal.
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.last().content, "Operation has been completed");
    // The linked table is gone from the engine's relation catalogue.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'EMLPEOPLE'").toInt(), 0);
    // With its only responder removed, the responder list is empty after the reload.
    EXPECT_TRUE(shownTitles().isEmpty());
}

} // namespace
} // namespace mox::test
