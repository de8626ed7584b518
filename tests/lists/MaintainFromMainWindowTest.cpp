// "Maintain email list..." from the main window, and the filter and
// bookmark of the main window's own subscriber grid.
#include "MenuFixture.h"

#include "DatasetGrid.h"
#include "ufrmMaintainList.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>

namespace mox::test {
namespace {

// Starts the program on a table with FIRST_NAME and three people, and two auto-responders: Alpha
// uses EMLPEOPLE and Beta names no table.
class MaintainFromMainWindow : public MenuFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startProgram());
        exec("CREATE TABLE EMLPEOPLE (ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, FOLLOWUPDATE DATEVALUE, "
             "FOLLOWUP INTEGERVALUE, FIRST_NAME STR40, CONSTRAINT PK_EMLPEOPLE PRIMARY KEY (ID))");
        // Only Bob has a follow-up date, which the grid test reads back to check the day-first
        // display.
        exec("INSERT INTO EMLPEOPLE (ID, STATUS, EMAIL, FOLLOWUP, FIRST_NAME, FOLLOWUPDATE) "
             "VALUES ('K1', 0, 'bob@rig.test', 0, 'Bob', '2026-03-04')");
        exec("INSERT INTO EMLPEOPLE (ID, STATUS, EMAIL, FOLLOWUP, FIRST_NAME) VALUES ('K2', 0, 'ann@rig.test', 0, 'Ann')");
        exec("INSERT INTO EMLPEOPLE (ID, STATUS, EMAIL, FOLLOWUP, FIRST_NAME) VALUES ('K3', 0, 'cy@rig.test', 0, 'O''Hara')");
        exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (3, 'Alpha', 'EMLPEOPLE')");
        exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (4, 'Beta', '')");
        showAndWaitForStart();
    }

    // The model behind the main window's subscriber grid.
    QAbstractItemModel* subscribers() const { return menu->gridEmail->view()->model(); }
};

TEST_F(MaintainFromMainWindow, MaintainEmailListOpensTheWindowAndTheListShowsItsChangesAfterwards)
{
    ASSERT_EQ(subscribers()->rowCount(), 3);
    auto* action = menu->named<QAction>("Process_emailList");
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    // Runs when the maintenance window shows. It checks that EMLPEOPLE is preselected, adds a row
    // with a new address, and closes the window.
    WhenWindowShows<TfrmMaintainList> drive([](TfrmMaintainList& w) {
        EXPECT_EQ(w.edtemlTable->currentText(), "EMLPEOPLE");
        w.btnNew->click();
        QAbstractItemModel* rows = w.gridEmails->view()->model();
        // Column 2 of the grid is EMAIL, following the table's column order ID, STATUS, EMAIL.
        rows->setData(rows->index(w.gridEmails->currentRow(), 2), "dee@rig.test");
        w.close();
    });
    action->trigger();
    EXPECT_TRUE(drive.happened());
    // Closing the window stored the new row, and the main grid reloaded to show four rows.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM EMLPEOPLE WHERE EMAIL = 'dee@rig.test'").toInt(), 1);
    EXPECT_EQ(subscribers()->rowCount(), 4);
    EXPECT_EQ(errorBoxes(), 0);
}

TEST_F(MaintainFromMainWindow, SubscriberGridFiltersInTheDatabaseAndJumpsToItsBookmark)
{
    DatasetGrid* grid = menu->gridEmail;
    // Row 1 is Bob, and his follow-up date of 2026-03-04 is shown day first as 04/03/2026.
    EXPECT_EQ(subscribers()->index(1, 3).data().toString(), "04/03/2026"); // dates day first
    EXPECT_TRUE(grid->actFilter->isVisible());
    grid->actFilter->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(grid->filterBox()->isVisible());
    // The filter box must carry an accessible name.
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(grid->filterBox());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->text(QAccessible::Name).isEmpty());

    grid->view()->setCurrentIndex(subscribers()->index(1, 2)); // bob
    ASSERT_TRUE(grid->setBookmark());
    // The apostrophe typed here matches Cy's first name, O'Hara; only his row remains.
    QTest::keyClicks(grid->filterBox(), "'hara");
    QTest::keyClick(grid->filterBox(), Qt::Key_Return);
    ASSERT_EQ(subscribers()->rowCount(), 1);
    EXPECT_EQ(subscribers()->index(0, 2).data().toString(), "cy@rig.test");

    // Jumping to the bookmark drops the filter, bringing back all three rows, and puts the current
    // row on Bob again.
    ASSERT_TRUE(grid->gotoBookmark());
    EXPECT_EQ(subscribers()->rowCount(), 3);
    EXPECT_EQ(subscribers()->index(grid->currentRow(), 2).data().toString(), "bob@rig.test");

    // Another auto-responder's list starts unfiltered.
    grid->applyFilter("ann");
    ASSERT_EQ(subscribers()->rowCount(), 1);
    // Choosing another auto-responder clears the filter text, and coming back shows the whole list
    // again.
    menu->selectResponder(1);
    EXPECT_EQ(grid->filterText(), "");
    menu->selectResponder(0);
    EXPECT_EQ(subscribers()->rowCount(), 3);

    // Hiding the box shows every row again.
    grid->applyFilter("ann");
    // Hiding the filter box also removes the filter, so all three rows come back.
    grid->actFilter->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(grid->filterBox()->isVisible());
    EXPECT_EQ(subscribers()->rowCount(), 3);
    EXPECT_EQ(errorBoxes(), 0);
}

} // namespace
} // namespace mox::test
