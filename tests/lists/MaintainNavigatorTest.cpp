// The navigator's filter and bookmark, in the maintenance window and in the
// main window's subscriber list, and rows fetched as the grid scrolls.
#include "MaintainTestSupport.h"

#include "ListFilter.h"
#include "SubscriberList.h"

#include "Query.h"
#include "Transaction.h"

#include <QLineEdit>
#include <QToolBar>

using namespace mox;
using test::MaintainListFixture;

namespace {

// Each test starts from EMLPEOPLE with six rows whose emails sort as ann, bob, cent, o'brien,
// under_score, zed, so the row numbers used in these tests follow that order.
class MaintainNavigator : public MaintainListFixture {
protected:
    void SetUp() override
    {
        createPeople();
        addPerson("1", "ann@list.test", "Ann");
        // The quote, percent sign and underscore in these rows let the filter cases check that
        // such characters match only themselves.
        addPerson("2", "o'brien@list.test", "Liam");
        addPerson("3", "cent@list.test", "100% Sure");
        addPerson("4", "under_score@list.test", "Una");
        addPerson("5", "zed@list.test", "Zelda");
        addPerson("6", "bob@list.test", "Bob");
    }
};

TEST_F(MaintainNavigator, FilterNarrowsToRowsContainingTheTextLiterallyIgnoringCase)
{
    auto w = openWindow();
    EXPECT_TRUE(w->gridEmails->actFilter->isVisible());
    EXPECT_TRUE(w->gridEmails->actBookmark->isEnabled());
    const struct {
        const char* text;
        QStringList shown;
    } cases[] = {
        {"ANN", {"ann@list.test"}},
        {"zelda", {"zed@list.test"}},                 // another text column
        {"'", {"o'brien@list.test"}},                 // a quote is text
        {"%", {"cent@list.test"}},                    // not a pattern
        {"_", {"under_score@list.test"}},
        {"list.test' OR '1'='1", {}},
        {"@list", {"ann@list.test", "bob@list.test", "cent@list.test", "o'brien@list.test",
                   "under_score@list.test", "zed@list.test"}},
        {"nobody", {}},
        {"", {"ann@list.test", "bob@list.test", "cent@list.test", "o'brien@list.test", "under_score@list.test",
              "zed@list.test"}},
    };
    // The text with quotes and OR finds no row because the whole text is searched for as one
    // literal string; the empty text brings back all six rows.
    for (const auto& c : cases) {
        EXPECT_TRUE(w->gridEmails->applyFilter(QString::fromUtf8(c.text))) << c.text;
        EXPECT_EQ(addresses(*w), c.shown) << c.text;
        // The filter box shows exactly the text applied, so applyFilter called from code keeps the
        // visible box in step.
        EXPECT_EQ(w->gridEmails->filterBox()->text(), QString::fromUtf8(c.text));
    }
    // None of the filters, including the ones that match nothing, brings up a message box.
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(MaintainNavigator, FilteredRowsStayEditableAndAnEditIsStoredBeforeTheFilterChanges)
{
    // EMLQUIET gives the table box a second list to switch to.
    TableDesign(db.dm().dbFBAuto).createTable("QUIET", defaultFieldRows());
    auto w = openWindow();
    w->btnNew->click();
    QTest::keyClicks(QApplication::focusWidget(), "new@list.test");
    ASSERT_TRUE(w->gridEmails->applyFilter("new@"));
    EXPECT_EQ(addresses(*w), QStringList{"new@list.test"});
    // The edit goes through the view's model; it is read back with TRIM because FIRST_NAME is
    // CHAR(30) and comes back padded.
    rows(*w)->setData(rows(*w)->index(0, column(*w, "FIRST_NAME")), "Nina");
    EXPECT_EQ(db.scalar("SELECT TRIM(FIRST_NAME) FROM EMLPEOPLE WHERE EMAIL = 'new@list.test'").toString(), "Nina");

    // Another table forgets the filter.
    w->edtemlTable->setCurrentText("EMLQUIET");
    EXPECT_EQ(w->gridEmails->filterText(), "");
    EXPECT_EQ(w->gridEmails->filterBox()->text(), "");
    w->edtemlTable->setCurrentText("EMLPEOPLE");
    // Back on EMLPEOPLE the list is unfiltered: the six SetUp rows plus the new one make 7.
    EXPECT_EQ(rows(*w)->rowCount(), 7);
}

TEST_F(MaintainNavigator, BookmarkJumpsBackToItsRowClearingAFilterThatHidesIt)
{
    auto w = openWindow();
    QTableView* view = w->gridEmails->view();
    // No bookmark has been set yet, so jumping is disabled.
    EXPECT_FALSE(w->gridEmails->actGotoBookmark->isEnabled());
    // In email order row 3 is o'brien; column 1 is chosen so that the jump can be checked to
    // restore the column as well as the row.
    view->setCurrentIndex(rows(*w)->index(3, 1)); // o'brien
    ASSERT_TRUE(w->gridEmails->setBookmark());
    EXPECT_TRUE(w->gridEmails->actGotoBookmark->isEnabled());
    // Moving to the last row makes sure the jump really has to move the current row.
    w->gridEmails->last();
    ASSERT_TRUE(w->gridEmails->gotoBookmark());
    EXPECT_EQ(cell(*w, w->gridEmails->currentRow(), "EMAIL"), "o'brien@list.test");
    EXPECT_EQ(view->currentIndex().column(), 1);

    ASSERT_TRUE(w->gridEmails->applyFilter("zed"));
    // The zed filter hides o'brien, so the jump clears the filter and reloads all 6 rows to reach
    // it.
    ASSERT_TRUE(w->gridEmails->gotoBookmark());
    EXPECT_EQ(w->gridEmails->filterText(), "");
    EXPECT_EQ(rows(*w)->rowCount(), 6);
    EXPECT_EQ(cell(*w, w->gridEmails->currentRow(), "EMAIL"), "o'brien@list.test");

    // A row deleted since cannot be jumped to: said, not an error.
    db.exec("DELETE FROM EMLPEOPLE WHERE ID = '2'");
    w->gridEmails->refresh();
    // ID '2' is o'brien's row, which is gone after the refresh: the jump returns false and shows
    // one Information box.
    EXPECT_FALSE(w->gridEmails->gotoBookmark());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().icon, MsgIcon::Information);
    EXPECT_NE(boxes.shown.first().instruction, "ERROR");
}

TEST_F(MaintainNavigator, ABookmarkOfAnotherTableIsNotLookedForInThisOne)
{
    TableDesign(db.dm().dbFBAuto).createTable("QUIET", defaultFieldRows());
    db.exec("INSERT INTO EMLQUIET (ID, EMAIL) VALUES ('1', 'same@key.test')");
    auto w = openWindow();
    // The bookmark is set on ann (ID '1') in EMLPEOPLE. EMLQUIET also has ID '1', yet the jump
    // fails with one box, so the bookmark is matched on its table as well as its key.
    w->gridEmails->view()->setCurrentIndex(rows(*w)->index(0, 0)); // ID '1' here too
    ASSERT_TRUE(w->gridEmails->setBookmark());
    w->edtemlTable->setCurrentText("EMLQUIET");
    EXPECT_FALSE(w->gridEmails->gotoBookmark());
    EXPECT_EQ(boxes.shown.size(), 1);
}

// Holds 3000 rows, more than the grid loads when the window opens.
class LongList : public MaintainListFixture {
protected:
    void SetUp() override
    {
        createPeople();
        // One transaction, one prepared statement.
        Transaction t(db.dm().dbFBAuto, TransactionKind::ReadCommittedWait);
        // All 3000 inserts share this transaction and one prepared statement and are committed
        // once.
        t.start();
        Query q(db.dm().dbFBAuto, t);
        q.setSql("INSERT INTO EMLPEOPLE (ID, EMAIL, FIRST_NAME) VALUES (:ID, :EMAIL, :NAME)");
        for (int i = 0; i < Rows; ++i) {
            q.setParam("ID", QStringLiteral("K%1").arg(i));
            // Emails are zero-padded to five digits so that text order, which the list sorts by,
            // equals number order: i = 0 gives user00000 and i = 2999 gives user02999.
            q.setParam("EMAIL", QStringLiteral("user%1@list.test").arg(i, 5, 10, QLatin1Char('0')));
            // Rows 7, 1007 and 2007 are named Seven, which gives the filter three matches spread
            // through the list.
            q.setParam("NAME", i % 1000 == 7 ? "Seven" : "x");
            q.exec();
        }
        t.commit();
    }
    static constexpr int Rows = 3000;
};

TEST_F(LongList, OpensWithTheFirstRowsOnlyAndFetchesTheRestAsNeeded)
{
    auto w = openWindow();
    const int atOpen = rows(*w)->rowCount();
    EXPECT_GT(atOpen, 0);
    EXPECT_LT(atOpen, Rows);
    // The empty index is the root, so this asks whether the list as a whole has rows left to
    // fetch.
    EXPECT_TRUE(rows(*w)->canFetchMore({}));
    EXPECT_EQ(cell(*w, 0, "EMAIL"), "user00000@list.test");

    // The bookmark of a row far down fetches up to it.
    w->gridEmails->last();
    // last() fetches every row, so the count reaches 3000 before the bookmark is set on user02999.
    EXPECT_EQ(rows(*w)->rowCount(), Rows);
    ASSERT_TRUE(w->gridEmails->setBookmark());
    w->edtemlTable->setCurrentIndex(0); // same table: nothing happens
    // "seven" matches FIRST_NAME "Seven" regardless of case in the three rows.
    ASSERT_TRUE(w->gridEmails->applyFilter("seven"));
    EXPECT_EQ(addresses(*w), (QStringList{"user00007@list.test", "user01007@list.test", "user02007@list.test"}));
    ASSERT_TRUE(w->gridEmails->applyFilter(""));
    // Clearing the filter reopens the list with only its first rows fetched, so the jump that
    // follows has to fetch down to row 2999 again.
    EXPECT_LT(rows(*w)->rowCount(), Rows);
    ASSERT_TRUE(w->gridEmails->gotoBookmark());
    EXPECT_EQ(cell(*w, w->gridEmails->currentRow(), "EMAIL"), "user02999@list.test");

    // A new row goes after every row, all fetched first.
    w->gridEmails->first();
    // The grid fetches every remaining row before adding, so the new row lands at index 3000,
    // after the last one, and nothing is left to fetch.
    w->btnNew->click();
    EXPECT_EQ(w->gridEmails->currentRow(), Rows);
    EXPECT_FALSE(rows(*w)->canFetchMore({}));
    // Cancel drops the unsaved new row without a message box.
    w->btnCancel->click();
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST(ListFilterColumns, EveryTextColumnIsSearchedMemosIncludedNumbersAndDatesNot)
{
    test::TestDatabase db;
    // EMLNOTES gets a Memo column NOTE and an Integer column AGE next to the fixed columns.
    TableDesign(db.dm().dbFBAuto)
        .createTable("NOTES", defaultFieldRows()
                                  + QList<FieldRow>{{"NOTE", FieldTypes::Memo, 0, 0, false, false, false},
                                                    {"AGE", FieldTypes::Integer, 0, 0, false, false, false}});
    db.exec("INSERT INTO EMLNOTES (ID, EMAIL, NOTE, AGE) VALUES ('1', 'a@list.test', 'Met at the fair', 42)");
    db.exec("INSERT INTO EMLNOTES (ID, EMAIL, NOTE, AGE) VALUES ('2', 'b@list.test', 'Phoned', 7)");
    Transaction t(db.dm().dbFBAuto, TransactionKind::ReadCommittedWait);
    // Only ID, EMAIL and NOTE count as text; STATUS, FOLLOWUPDATE, FOLLOWUP and AGE are number or
    // date columns and are left out of the search.
    EXPECT_EQ(textColumnNames(t, "EMLNOTES"), (QStringList{"ID", "EMAIL", "NOTE"}));

    MaintainedList list(db.dm().dbFBAuto);
    ASSERT_TRUE(list.open("EMLNOTES"));
    // "FAIR" matches the memo "Met at the fair" regardless of case.
    ASSERT_TRUE(list.setFilter("FAIR"));
    ASSERT_EQ(list.model()->rowCount(), 1);
    EXPECT_EQ(list.dataset().value(0, "EMAIL").toString().trimmed(), "a@list.test");
    // 42 appears only in AGE, which is not searched, so no row matches.
    ASSERT_TRUE(list.setFilter("42")); // a number is not text
    EXPECT_EQ(list.model()->rowCount(), 0);
    list.close();
}

TEST(ListFilterStatement, ColumnsAreQuotedAndTheTextIsOneParameter)
{
    // Each column name is double-quoted, with an inner quote doubled, and every column tests the
    // same :FILTERTEXT parameter, joined by OR.
    EXPECT_EQ(filteredRowsSql("EMLPEOPLE", {"EMAIL", "NAME\"X"}),
              "SELECT * FROM EMLPEOPLE WHERE \"EMAIL\" CONTAINING :FILTERTEXT OR \"NAME\"\"X\" CONTAINING "
              ":FILTERTEXT ORDER BY EMAIL");
    // With no text columns the condition becomes 1 = 0, which still gives a valid statement that
    // returns no rows.
    EXPECT_EQ(filteredRowsSql("EMLNUMBERS", {}), "SELECT * FROM EMLNUMBERS WHERE 1 = 0 ORDER BY EMAIL");
}

TEST_F(MaintainNavigator, TheMainWindowsSubscriberListFiltersTheSameWay)
{
    SubscriberList list(db.dm().dbFBAuto);
    ASSERT_TRUE(list.open("EMLPEOPLE"));
    DatasetGrid grid;
    grid.setDatasetModel(list.model());
    // The grid passes its filter text through this handler, so grid.applyFilter runs the list's
    // setFilter.
    grid.setFilterHandler([&](const QString& text) { return list.setFilter(text); });
    ASSERT_TRUE(grid.applyFilter("%"));
    ASSERT_EQ(list.model()->rowCount(), 1);
    // Column 2 is EMAIL, after ID and STATUS; "%" matches only the row whose FIRST_NAME is "100%
    // Sure".
    EXPECT_EQ(list.model()->index(0, 2).data().toString(), "cent@list.test");
    ASSERT_TRUE(grid.applyFilter(""));
    EXPECT_EQ(list.model()->rowCount(), 6);
    list.close();
}

} // namespace
