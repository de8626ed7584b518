// The auto-responder list, the links and the subscriber grid of the main
// window, over a real list table.
#include "MenuFixture.h"

#include "DatasetGrid.h"
#include "DatasetModel.h"
#include "Dataset.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace mox::test {
namespace {

// Fixture that starts the program and creates a list table EMLPEOPLE of two subscribers. It adds
// auto-responders pointing at that table, at a blank name, at a missing table and at a name
// carrying a second statement. All of this happens before the window is shown, so the first load
// sees it.
class MainWindowLists : public MenuFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startProgram());
        exec("CREATE TABLE EMLPEOPLE (ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, FOLLOWUPDATE DATEVALUE, "
             "FOLLOWUP INTEGERVALUE, FIRST_NAME STR40, CONSTRAINT PK_EMLPEOPLE PRIMARY KEY (ID))");
        exec("INSERT INTO EMLPEOPLE (ID, STATUS, EMAIL, FOLLOWUP, FIRST_NAME) VALUES ('K1', 0, 'bob@rig.test', 0, 'Bob')");
        // Bob is inserted first, but Ann sorts first by address, so grid row 0 is K2; later tests
        // rely on this.
        exec("INSERT INTO EMLPEOPLE (ID, STATUS, EMAIL, FOLLOWUP, FIRST_NAME) VALUES ('K2', 0, 'ann@rig.test', 0, 'Ann')");
        // Titles in mixed case, with a blank list table and a missing one.
        exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (2, 'beta', '   ')");
        exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (3, 'Alpha', 'EMLPEOPLE')");
        exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (4, 'Gamma', 'EMLGONE')");
        // The stored name carries a second statement. Refusing it is checked by TBLSETUP keeping
        // its single row.
        exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (6, 'Delta', 'EMLPEOPLE; DELETE FROM TBLSETUP')");
        showAndWaitForStart();
    }

    // Titles in the order the responder list's model shows them, column 0 only.
    QStringList titles() const
    {
        QStringList shown;
        QAbstractItemModel* model = menu->cxGridResponse->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->index(row, 0).data().toString();
        return shown;
    }

    QStringList captions() const
    {
        QStringList shown;
        QAbstractItemModel* model = menu->gridEmail->view()->model();
        for (int c = 0; c < model->columnCount(); ++c)
            shown << model->headerData(c, Qt::Horizontal).toString();
        return shown;
    }

    // Looks up a title in the shown order and selects that row. An unknown title records a failure
    // and hands -1 on to selectResponder.
    int selectTitle(const QString& title)
    {
        const int row = static_cast<int>(titles().indexOf(title));
        EXPECT_GE(row, 0) << title.toStdString();
        menu->selectResponder(row);
        return row;
    }
};

TEST_F(MainWindowLists, TitlesSortedOneColumnFirstFocusedAndTypeAheadFinds)
{
    // Sorting ignores case, so beta sits between Alpha and Delta. Gamma is listed although its
    // table is missing.
    EXPECT_EQ(titles(), QStringList({"Alpha", "beta", "Delta", "Gamma"}));
    EXPECT_EQ(menu->cxGridResponse->model()->columnCount(), 1);
    EXPECT_EQ(menu->cxGridResponse->model()->headerData(0, Qt::Horizontal).toString(), "Auto Responder");
    // Opening focused the first auto-responder.
    EXPECT_EQ(menu->lblHeading->text(), "Alpha");
    EXPECT_EQ(menu->selectedResponderId().toInt(), 3);
    EXPECT_FALSE(menu->cxGridResponse->model()->flags(menu->cxGridResponse->model()->index(0, 0))
                     .testFlag(Qt::ItemIsEditable));

    menu->cxGridResponse->setFocus();
    // Type-ahead: "ga" finds Gamma, and selecting it updates the heading.
    menu->cxGridResponse->keyboardSearch("ga");
    EXPECT_EQ(menu->lblHeading->text(), "Gamma");
}

TEST_F(MainWindowLists, SelectionFillsHeadingLinksAndGridWithProperCaptions)
{
    ASSERT_EQ(menu->lblHeading->text(), "Alpha");
    EXPECT_EQ(menu->lnkEditResponder->text(), "<a href=\"edit\">Edit Alpha Auto responder</a>");
    EXPECT_EQ(menu->lnkFollowUp->text(), "<a href=\"followup\">Followup sequence for Alpha Auto responder</a>");
    EXPECT_EQ(menu->lnkDeleteBounce->text(),
              "<a href=\"deletebounce\">Delete bounced emails from Alpha Auto responder</a>");
    EXPECT_EQ(menu->lnkProcessAuto->text(), "<a href=\"processauto\">Check and process autoresponders</a>");
    EXPECT_EQ(menu->lblSpecialEmail->text(), "<a href=\"specialmail\">View recent special mailings</a>");

    // Captions are the column names with only their first letter capital; for example, FIRST_NAME
    // becomes First_name.
    EXPECT_EQ(captions(), QStringList({"Id", "Status", "Email", "Followupdate", "Followup", "First_name"}));
    QAbstractItemModel* rows = menu->gridEmail->view()->model();
    ASSERT_EQ(rows->rowCount(), 2);
    // Ordered by address, shown without the CHAR padding.
    EXPECT_EQ(rows->index(0, 2).data().toString(), "ann@rig.test");
    EXPECT_EQ(rows->index(1, 5).data().toString(), "Bob");
    EXPECT_EQ(menu->shownListTable(), "EMLPEOPLE");
}

TEST_F(MainWindowLists, EmptyListTableKeepsTheGridEmptyAndTheLinksOfTheLastOne)
{
    // Alpha's links are taken before switching to beta. beta's blank table name loads no list, so
    // the links must stay Alpha's.
    const QString editLink = menu->lnkEditResponder->text();
    const QString followLink = menu->lnkFollowUp->text();
    selectTitle("beta");
    EXPECT_EQ(menu->lblHeading->text(), "beta");
    EXPECT_EQ(menu->gridEmail->view()->model()->columnCount(), 0);
    EXPECT_EQ(menu->gridEmail->view()->model()->rowCount(), 0);
    EXPECT_EQ(menu->lnkEditResponder->text(), editLink);
    EXPECT_EQ(menu->lnkFollowUp->text(), followLink);
    EXPECT_EQ(errorBoxes(), 0);
    // The list shown last stays the one a purge would work on.
    EXPECT_EQ(menu->shownListTable(), "EMLPEOPLE");
}

TEST_F(MainWindowLists, UnusableListTableNamesAreReportedNotRun)
{
    // The missing table is reported with its name, and the grid is left without columns.
    selectTitle("Gamma");
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_EQ(menu->gridEmail->view()->model()->columnCount(), 0);
    EXPECT_TRUE(boxes.last().content.contains("EMLGONE")) << boxes.last().content.toStdString();

    selectTitle("Delta");
    EXPECT_EQ(errorBoxes(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TBLSETUP").toInt(), 1);
    // The window goes on working.
    selectTitle("Alpha");
    EXPECT_EQ(menu->gridEmail->view()->model()->rowCount(), 2);
}

TEST_F(MainWindowLists, RowAddedInTheGridGetsAnIdAndIsCommitted)
{
    DatasetGrid* grid = menu->gridEmail;
    // The key is filled in at insertion: a 36-character uppercase hex id in 8-4-4-4-12 groups.
    const int row = grid->insertRow();
    ASSERT_GE(row, 0);
    QAbstractItemModel* rows = grid->view()->model();
    const QString id = rows->index(row, 0).data().toString();
    EXPECT_EQ(id.size(), 36);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$").match(id).hasMatch()) << id.toStdString();

    // Typing the address into the editor that opened, then posting.
    auto* editor = qobject_cast<QLineEdit*>(grid->view()->indexWidget(grid->view()->currentIndex()));
    ASSERT_NE(editor, nullptr) << "the new row was not opened for typing";
    editor->setText("cy@rig.test");
    EXPECT_TRUE(grid->post());

    // Seen from the program's own connection: committed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRIM(EMAIL) FROM EMLPEOPLE WHERE ID = '%1'").arg(id)).toString(),
              "cy@rig.test");
    // The two fixture rows plus the new one.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM EMLPEOPLE").toInt(), 3);
}

TEST_F(MainWindowLists, RefusedEditIsReportedAndTheRowKeepsItsValue)
{
    DatasetGrid* grid = menu->gridEmail;
    QTableView* view = grid->view();
    const QModelIndex email = view->model()->index(0, 2);
    view->setCurrentIndex(email);
    view->edit(email);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(email));
    ASSERT_NE(editor, nullptr);
    // 100 x's plus "@rig.test" make 109 characters.
    editor->setText(QString(100, 'x') + "@rig.test"); // wider than the column
    EXPECT_FALSE(grid->post());
    // The error box may come after post returns, so it is awaited for up to 3 s before counting.
    WaitUntil([this] { return errorBoxes() > 0; }, 3000);
    EXPECT_EQ(errorBoxes(), 1);
    // Row 0 is K2, so the grid and the table must both still hold Ann's address.
    EXPECT_EQ(view->model()->index(0, 2).data().toString(), "ann@rig.test");
    EXPECT_EQ(scalar("SELECT TRIM(EMAIL) FROM EMLPEOPLE WHERE ID = 'K2'").toString(), "ann@rig.test");
}

TEST_F(MainWindowLists, DeleteRemovesTheRowWithoutAsking)
{
    DatasetGrid* grid = menu->gridEmail;
    grid->first();
    // The box count is taken first, so any confirmation or error box would show up as a
    // difference.
    const int boxesBefore = static_cast<int>(boxes.size());
    EXPECT_TRUE(grid->deleteRow());
    EXPECT_EQ(boxes.size(), boxesBefore);
    // first() went to row 0, which is Ann's K2 row in address order.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM EMLPEOPLE WHERE ID = 'K2'").toInt(), 0);
    EXPECT_EQ(grid->view()->model()->rowCount(), 1);
}

TEST_F(MainWindowLists, ReloadKeepsTheSelectedAutoResponder)
{
    selectTitle("Gamma");
    // An empty table name whose title sorts above all others and shifts every row, yet Gamma must
    // stay selected.
    exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (7, 'Aardvark', '')");
    menu->ReloadResponderList();
    EXPECT_EQ(titles().first(), "Aardvark");
    EXPECT_EQ(menu->lblHeading->text(), "Gamma");
}

TEST_F(MainWindowLists, TrayMenuInOrderAndHideWithoutATrayMinimises)
{
    QStringList items;
    // Separators are recorded as "-", so items and separators are compared in a single ordered
    // list.
    for (QAction* action : menu->systemPopup->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, QStringList({"Show Mox Auto Responder", "Check and process auto-responders...", "-", "About...",
                                  "-", "E&xit"}));
    // Only hiding without a tray is tested below, so a desktop with a tray skips after the menu
    // check.
    if (menu->SystemTray)
        GTEST_SKIP() << "this desktop has a system tray";
    // With no tray to hide into, the hide action must minimise the window and leave it visible.
    menu->btnHideAuto->trigger();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->isMinimized());
    menu->ShowMoxAutoResponder1->trigger();
    EXPECT_FALSE(menu->isMinimized());
}

// Every control a user can reach has a name an assistive tool can read:
// its own text, its label's, or one given to it (grids, icon buttons).
TEST_F(MainWindowLists, EveryControlHasAnAccessibleName)
{
    QStringList unnamed;
    for (QWidget* widget : menu->findChildren<QWidget*>()) {
        // Hidden widgets and those that never take focus are skipped, since a user cannot reach
        // them.
        if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus)
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        // A missing interface and a name of only blanks both count as unnamed. Class and object
        // name identify each widget in the failure message.
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
}

// A list whose rows cannot all be read: a computed column fails on one row
// far down, so the error arrives while the user scrolls, not when the list
// opens (the index on EMAIL lets the rows stream in address order).
TEST_F(MainWindowLists, ReadErrorWhileScrollingIsShownAndTheWindowGoesOn)
{
    // BROKEN divides by FOLLOWUP - 7, so reading it fails only on a row whose FOLLOWUP is 7.
    exec("CREATE TABLE EMLBROKEN (ID RECID, EMAIL EMAILADDR, FOLLOWUP INTEGERVALUE, "
         "BROKEN COMPUTED BY (1 / (FOLLOWUP - 7)), CONSTRAINT PK_EMLBROKEN PRIMARY KEY (ID))");
    exec("CREATE INDEX IX_EMLBROKEN_EMAIL ON EMLBROKEN (EMAIL)");
    exec("INSERT INTO EMLBROKEN (ID, EMAIL, FOLLOWUP) WITH RECURSIVE R (N) AS (SELECT 0 FROM RDB$DATABASE "
         "UNION ALL SELECT N + 1 FROM R WHERE N < 599) "
         "SELECT 'B' || N, 'p' || LPAD(N, 4, '0') || '@rig.test', IIF(N = 550, 7, 0) FROM R");
    exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (8, 'Broken', 'EMLBROKEN')");
    menu->ReloadResponderList();
    selectTitle("Broken");
    ASSERT_EQ(errorBoxes(), 0) << "the first rows must open without error";
    QTableView* view = menu->gridEmail->view();
    ASSERT_GT(view->model()->rowCount(), 0);

    // Scrolling to the end, as a user drags the scroll bar: the view fetches.
    for (int i = 0; i < 20 && errorBoxes() == 0; ++i) {
        // Moving the bar to its end makes the view fetch more rows. This repeats for up to 20
        // rounds and stops at the first error box.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    EXPECT_TRUE(WaitUntil([this] { return errorBoxes() > 0; }, 3000)) << "the read error was not shown";
    // Shown once; the view does not keep asking for the rows that failed.
    for (int i = 0; i < 5; ++i) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_TRUE(boxes.last().content.contains("divide", Qt::CaseInsensitive)) << boxes.last().content.toStdString();
    // Exactly the 550 rows before the failing one stay in the model.
    EXPECT_EQ(view->model()->rowCount(), 550);

    // The window goes on working.
    selectTitle("Alpha");
    // The same view now shows Alpha's two rows, and no further error box appeared.
    EXPECT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(errorBoxes(), 1);
}

// A new row of the subscriber grid reaches the table only when the user
// posts it or moves off it with something typed in it.
struct NewRowCase {
    const char* name;
    const char* typed; // "" types nothing
    // Cancels the new row, posts it or moves off it, after any typing.
    std::function<void(MenuUnderTest&)> leave;
    // Rows EMLPEOPLE must hold afterwards: 2 when the new row is dropped, 3 when it is stored.
    int storedRows;
};

// Lets gtest print a parameter by its case name rather than as the struct's raw bytes.
void PrintTo(const NewRowCase& c, std::ostream* out)
{
    *out << c.name;
}

class NewSubscriberRow : public MainWindowLists, public ::testing::WithParamInterface<NewRowCase> {};

TEST_P(NewSubscriberRow, IsStoredOnlyWhenPostedOrLeftWithData)
{
    const NewRowCase& c = GetParam();
    DatasetGrid* grid = menu->gridEmail;
    const int row = grid->insertRow();
    ASSERT_GE(row, 0);
    const QString id = grid->view()->model()->index(row, 0).data().toString();
    // An empty string types nothing, leaving the new row with only its generated key.
    if (*c.typed) {
        auto* editor = qobject_cast<QLineEdit*>(grid->view()->indexWidget(grid->view()->currentIndex()));
        ASSERT_NE(editor, nullptr) << "the new row was not opened for typing";
        editor->setText(c.typed);
    }
    c.leave(*menu);
    // Runs pending events before the table is counted.
    QApplication::processEvents();

    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM EMLPEOPLE").toInt(), c.storedRows);
    // When the row was stored, it is looked up by the key read right after insertion.
    if (c.storedRows == 3)
        EXPECT_EQ(scalar(QStringLiteral("SELECT TRIM(EMAIL) FROM EMLPEOPLE WHERE ID = '%1'").arg(id)).toString(),
                  QString::fromUtf8(c.typed));
    // The window shows what the table holds.
    selectTitle("Alpha");
    // Alpha is selected again so the grid reloads from the table; a dropped row must not linger in
    // the view.
    EXPECT_EQ(grid->view()->model()->rowCount(), c.storedRows);
}

// Row 1 is beta, whose blank table name loads no list.
const auto selectOther = [](MenuUnderTest& m) {
    m.selectResponder(1); // "beta"
};

// Typed data is stored when posting and when leaving for another row or another auto-responder.
// Cancelling drops the row even when typed, and an empty new row is dropped however it is left.
INSTANTIATE_TEST_SUITE_P(
    Grid, NewSubscriberRow,
    ::testing::Values(
        NewRowCase{"CancelledEmpty", "", [](MenuUnderTest& m) { m.gridEmail->cancel(); }, 2},
        NewRowCase{"CancelledTyped", "dee@rig.test", [](MenuUnderTest& m) { m.gridEmail->cancel(); }, 2},
        NewRowCase{"LeftEmptyForAnotherRow", "", [](MenuUnderTest& m) { m.gridEmail->first(); }, 2},
        NewRowCase{"LeftTypedForAnotherRow", "dee@rig.test", [](MenuUnderTest& m) { m.gridEmail->first(); }, 3},
        NewRowCase{"LeftEmptyForAnotherResponder", "", selectOther, 2},
        NewRowCase{"LeftTypedForAnotherResponder", "dee@rig.test", selectOther, 3},
        NewRowCase{"PostedTyped", "dee@rig.test", [](MenuUnderTest& m) { m.gridEmail->post(); }, 3}),
    [](const ::testing::TestParamInfo<NewRowCase>& info) { return std::string(info.param.name); });


// A list table that does not check out reaches the window as one error box
// with the reason, an empty grid, and no statement run from its name; the
// window then goes on with the next list.
struct BrokenTableCase {
    const char* name;
    const char* createSql; // "" creates nothing
    const char* tableName;
    const char* reason;    // part of the sentence the box shows
};

void PrintTo(const BrokenTableCase& c, std::ostream* out)
{
    *out << c.name;
}

class BrokenListTable : public MainWindowLists, public ::testing::WithParamInterface<BrokenTableCase> {};

TEST_P(BrokenListTable, IsReportedWithItsReasonAndLeavesTheGridEmpty)
{
    const BrokenTableCase& c = GetParam();
    if (*c.createSql)
        exec(c.createSql);
    // Doubles each single quote so the name is stored exactly as written inside the SQL string
    // literal.
    exec(QStringLiteral("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (9, 'Broken', '%1')")
             .arg(QString::fromUtf8(c.tableName).replace(QLatin1Char('\''), QStringLiteral("''"))));
    menu->ReloadResponderList();
    // Alpha stays selected after the reload, so an empty grid later can only come from the broken
    // table.
    ASSERT_EQ(menu->gridEmail->view()->model()->rowCount(), 2) << "Alpha's rows are shown first";

    selectTitle("Broken");
    ASSERT_EQ(errorBoxes(), 1);
    EXPECT_TRUE(boxes.last().content.contains(QString::fromUtf8(c.reason))) << boxes.last().content.toStdString();
    EXPECT_EQ(menu->gridEmail->view()->model()->columnCount(), 0);
    EXPECT_EQ(menu->gridEmail->view()->model()->rowCount(), 0);
    // Unlike a blank name, a broken table leaves no list table for a purge to work on.
    EXPECT_EQ(menu->shownListTable(), "");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TBLSETUP").toInt(), 1);

    selectTitle("Alpha");
    EXPECT_EQ(menu->gridEmail->view()->model()->rowCount(), 2);
    EXPECT_EQ(menu->shownListTable(), "EMLPEOPLE");
    EXPECT_EQ(errorBoxes(), 1);
}

// Two names carry SQL text and one table is missing. Three tables exist but lack an EMAIL column,
// any primary key, or a single-column key.
INSTANTIATE_TEST_SUITE_P(
    Window, BrokenListTable,
    ::testing::Values(
        BrokenTableCase{"QuotedName", "", "EMLPEOPLE\" OR 1=1 --", "not a plain table name"},
        BrokenTableCase{"StatementInName", "", "EMLPEOPLE WHERE 1=0; DELETE FROM TBLSETUP", "not a plain table name"},
        BrokenTableCase{"MissingTable", "", "EMLNOWHERE", "EMLNOWHERE does not exist"},
        BrokenTableCase{"NoEmailColumn", "CREATE TABLE EMLNOMAIL (ID RECID, FIRST_NAME STR40, "
                                         "CONSTRAINT PK_EMLNOMAIL PRIMARY KEY (ID))",
                        "EMLNOMAIL", "has no column EMAIL"},
        BrokenTableCase{"NoPrimaryKey", "CREATE TABLE EMLNOKEY (ID RECID, EMAIL EMAILADDR)", "EMLNOKEY",
                        "has no primary key"},
        BrokenTableCase{"CompositeKey", "CREATE TABLE EMLTWOKEYS (ID RECID, EMAIL EMAILADDR, "
                                        "CONSTRAINT PK_EMLTWOKEYS PRIMARY KEY (ID, EMAIL))",
                        "EMLTWOKEYS", "several columns (ID, EMAIL)"}),
    [](const ::testing::TestParamInfo<BrokenTableCase>& info) { return std::string(info.param.name); });

// A list table keyed by a column not called ID: new rows get their key
// there, and posting them works.
TEST_F(MainWindowLists, NewRowIsKeyedInTheTablesOwnKeyColumn)
{
    // EMAIL comes first and the key column is PERSON_KEY, so the key is found neither by position
    // nor by the name ID.
    exec("CREATE TABLE EMLOWNKEY (EMAIL EMAILADDR, PERSON_KEY RECID, CONSTRAINT PK_EMLOWNKEY PRIMARY KEY (PERSON_KEY))");
    exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (9, 'Own key', 'EMLOWNKEY')");
    menu->ReloadResponderList();
    selectTitle("Own key");
    ASSERT_EQ(errorBoxes(), 0);

    DatasetGrid* grid = menu->gridEmail;
    const int row = grid->insertRow();
    ASSERT_GE(row, 0);
    auto* editor = qobject_cast<QLineEdit*>(grid->view()->indexWidget(grid->view()->currentIndex()));
    ASSERT_NE(editor, nullptr) << "the new row was not opened for typing";
    editor->setText("eve@rig.test");
    EXPECT_TRUE(grid->post());
    EXPECT_EQ(errorBoxes(), 0);
    // The generated key fills the key column here as ID does elsewhere; TRIM drops any trailing
    // blanks before the length is counted.
    EXPECT_EQ(scalar("SELECT CHAR_LENGTH(TRIM(PERSON_KEY)) FROM EMLOWNKEY WHERE EMAIL = 'eve@rig.test'").toInt(), 36);
}

} // namespace
} // namespace mox::test
