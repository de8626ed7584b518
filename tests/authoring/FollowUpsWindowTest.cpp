// The follow-up sequence editor offscreen: numbers of added and edited
// messages, deleting with attachments and without renumbering, and special
// mailings kept out of sight.
#include "MessageBox.h"
#include "TestDatabase.h"
#include "ufrmFollowUps.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace mox::test {
namespace {

// Each test gets a fresh database holding auto-responder 5, with every message box recorded
// instead of shown.
class FollowUpsWindow : public ::testing::Test {
protected:
    FollowUpsWindow()
    {
        // A box that offers Yes gets the current answer and any other box gets Ok. The previous
        // responder is kept so the destructor can put it back for later tests.
        previous_ = SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.append(request);
            return request.buttons.testFlag(MsgButton::Yes) ? answer : int(MsgResult::Ok);
        });
        db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE) VALUES (5, 'Newsletter')");
    }
    ~FollowUpsWindow() override { SetMessageBoxResponder(previous_); }

    // IDs are offset by 1000, so message(1, 2) inserts ID 1001 with FOLLOWUP 2 for responder 5;
    // interval is stored in FOLLOWWHEN.
    void message(int id, int number, const QString& title = "M", int interval = 0)
    {
        // IDs far above the generator's, which the stand-in editor uses.
        db.exec(QStringLiteral("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, TITLE, FOLLOWWHEN) "
                               "VALUES (%1, 5, %2, '%3', %4)")
                    .arg(1000 + id)
                    .arg(number)
                    .arg(title)
                    .arg(interval));
    }

    // Stands in for the response text editor: creates the row the way the
    // editor does when it opens on a number that has none.
    void useStandInEditor(TfrmFollowUps& window)
    {
        // Records each (responder, number) pair in call order, then inserts a row only when that
        // pair has none, so opening an existing message never adds a row. The new row takes its ID
        // from GEN_RESPONDER and is committed.
        window.openResponseEditor = [this](TdmFIB& dm, QWidget*, int responderId, int number) {
            opened.append({responderId, number});
            const bool exists = Scalar(dm, QStringLiteral("SELECT COUNT(*) FROM TBLRESPONDER WHERE IDRESPONSE = %1 "
                                                          "AND FOLLOWUP = %2")
                                               .arg(responderId)
                                               .arg(number))
                                    .toInt()
                                > 0;
            if (!exists)
                ExecCommitted(dm, QStringLiteral("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, FOLLOWWHEN, "
                                                 "DELAY) VALUES (GEN_ID(GEN_RESPONDER, 1), %1, %2, 0, 0)")
                                      .arg(responderId)
                                      .arg(number));
        };
    }

    // The numbers in the grid, top to bottom.
    static QList<int> numbers(const TfrmFollowUps& window)
    {
        // The column is found by its "Follow Up" caption, not by position; if no header matches,
        // column stays -1 and the list comes back empty.
        QAbstractItemModel* model = window.cxGridResponder->model();
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == "Follow Up")
                column = c;
        QList<int> shown;
        for (int r = 0; column >= 0 && r < model->rowCount(); ++r)
            shown << model->index(r, column).data().toInt();
        return shown;
    }

    static void select(TfrmFollowUps& window, int number)
    {
        const QList<int> shown = numbers(window);
        // Rows are chosen by the number they show, so the selection follows the grid's current
        // order.
        window.cxGridResponder->selectRow(static_cast<int>(shown.indexOf(number)));
    }

    TestDatabase db;
    QList<MessageBoxRequest> boxes;
    // Tests set this to No to decline a confirmation; it starts as Yes.
    int answer = MsgResult::Yes;
    QList<std::pair<int, int>> opened;

private:
    MessageBoxResponder previous_;
};

TEST_F(FollowUpsWindow, ShowsTheSequenceUnderItsCaptionsWithoutSpecialMailings)
{
    // Number 2 is inserted before number 1, yet the grid is expected to list 1 then 2, and rows
    // -1, -2 and responder 6's row are not expected to appear.
    message(1, 2, "Second", 3);
    message(2, 1, "Welcome", 0);
    message(3, -1, "Special");
    message(4, -2, "Special two");
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE) VALUES (6, 'Other')");
    db.exec("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, TITLE) VALUES (9, 6, 3, 'Not ours')");
    TfrmFollowUps window(db.dm());
    window.OpenSequence(5);
    EXPECT_EQ(window.windowTitle(), "Follow-up Responders");
    EXPECT_EQ(window.btnFollowup->text(), "&Add follow up...");
    EXPECT_EQ(window.btnEdit->text(), "&Edit follow up...");
    EXPECT_EQ(window.btnDelete->text(), "&Delete follow up");
    QStringList visible;
    QAbstractItemModel* model = window.cxGridResponder->model();
    QHeaderView* header = window.cxGridResponder->horizontalHeader();
    // Walks visual positions and maps each to its logical column, skipping hidden ones, so the
    // captions come out in on-screen order.
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            visible << model->headerData(header->logicalIndex(v), Qt::Horizontal).toString();
    EXPECT_EQ(visible, QStringList({"Follow Up", "Details", "Interval days"}));
    EXPECT_EQ(numbers(window), QList<int>({1, 2}));
    // Row 1 is number 2, and column 4 holds its title "Second".
    EXPECT_EQ(model->index(1, 4).data().toString().trimmed(), "Second");
    EXPECT_FALSE(model->flags(model->index(0, 2)).testFlag(Qt::ItemIsEditable));
}

// On an empty sequence Add opens number 1 and then 2, while Edit with no selection opens number 0,
// and the editor hook creates that row.
TEST_F(FollowUpsWindow, OnAnEmptySequenceAddMakesOneAndEditMakesZero)
{
    {
        TfrmFollowUps window(db.dm());
        useStandInEditor(window);
        window.OpenSequence(5);
        window.btnFollowup->click();
        EXPECT_EQ(numbers(window), QList<int>({1}));
        window.btnFollowup->click();
        EXPECT_EQ(numbers(window), QList<int>({1, 2}));
    }
    // Empties the table so the second window starts on an empty sequence too.
    db.exec("DELETE FROM TBLRESPONDER");
    {
        TfrmFollowUps window(db.dm());
        useStandInEditor(window);
        window.OpenSequence(5);
        window.btnEdit->click();
        EXPECT_EQ(numbers(window), QList<int>({0}));
        // Message 0 heads the grid; adding goes on from it.
        window.btnFollowup->click();
        // The highest number is 0, so the next Add gets 0 + 1 = 1.
        EXPECT_EQ(numbers(window), QList<int>({0, 1}));
    }
    // Call order: the two adds of the first window, then the edit and the add of the second.
    EXPECT_EQ(opened, (QList<std::pair<int, int>>{{5, 1}, {5, 2}, {5, 0}, {5, 1}}));
}

TEST_F(FollowUpsWindow, AddingSkipsSpecialMailingsNumbers)
{
    // Numbers -1 and -3 are hidden and ignored for the next number, and both rows must survive the
    // add.
    message(1, -1);
    message(2, -3);
    TfrmFollowUps window(db.dm());
    useStandInEditor(window);
    window.OpenSequence(5);
    EXPECT_TRUE(numbers(window).isEmpty());
    window.btnFollowup->click();
    EXPECT_EQ(numbers(window), QList<int>({1}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLRESPONDER WHERE FOLLOWUP < 0").toInt(), 2);
}

TEST_F(FollowUpsWindow, EditAndDoubleClickOpenTheSelectedMessage)
{
    message(1, 1);
    message(2, 3);
    TfrmFollowUps window(db.dm());
    useStandInEditor(window);
    window.OpenSequence(5);
    // Edit must open the selected number 3, not the first row.
    select(window, 3);
    window.btnEdit->click();
    window.show();
    // The window must be shown and exposed before visualRect gives real geometry and mouse events
    // reach the cell.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAbstractItemModel* model = window.cxGridResponder->model();
    const QRect cell = window.cxGridResponder->visualRect(model->index(0, 2));
    ASSERT_TRUE(cell.isValid());
    // A double-click comes after the press of its first click.
    QTest::mouseClick(window.cxGridResponder->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(window.cxGridResponder->viewport(), Qt::LeftButton, {}, cell.center());
    // Edit opened number 3, and the double-click on row 0 opened number 1.
    EXPECT_EQ(opened, (QList<std::pair<int, int>>{{5, 3}, {5, 1}}));
    EXPECT_EQ(numbers(window), QList<int>({1, 3})) << "nothing new was made";
}

TEST_F(FollowUpsWindow, DeletingLeavesAGapTakesTheAttachmentsAndTheNextIsHighestPlusOne)
{
    message(1, 1);
    message(2, 2);
    message(3, 3);
    message(4, -1);
    db.exec("INSERT INTO TBLATTACHMENT (ID, IDRESPONSE, FOLLOWUP, FILENAME) VALUES ('A2', 5, 2, '/tmp/a2.pdf')");
    db.exec("INSERT INTO TBLATTACHMENT (ID, IDRESPONSE, FOLLOWUP, FILENAME) VALUES ('A3', 5, 3, '/tmp/a3.pdf')");
    TfrmFollowUps window(db.dm());
    useStandInEditor(window);
    window.OpenSequence(5);

    select(window, 2);
    // The first attempt is declined, so the grid must stay 1, 2, 3, after exactly one box whose
    // default button is No.
    answer = MsgResult::No;
    window.btnDelete->click();
    EXPECT_EQ(numbers(window), QList<int>({1, 2, 3}));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().content, "Delete follow-up. Are you sure");
    EXPECT_EQ(boxes.first().defaultButton, MsgDefault::No);

    answer = MsgResult::Yes;
    select(window, 2);
    window.btnDelete->click();
    // Number 2 leaves a gap instead of renumbering, and only its attachment A2 goes while A3
    // stays.
    EXPECT_EQ(numbers(window), QList<int>({1, 3}));
    EXPECT_EQ(db.scalar("SELECT LIST(TRIM(ID)) FROM TBLATTACHMENT").toString(), "A3");

    window.btnFollowup->click();
    // The highest number left is 3, so Add gives 4.
    EXPECT_EQ(numbers(window), QList<int>({1, 3, 4}));

    // The last one deleted and added again: its number comes back, its
    // attachments do not.
    select(window, 4);
    // A4 is attached to number 4, which now exists. Deleting number 4 leaves 3 as the highest, so
    // the re-add yields 4 again.
    db.exec("INSERT INTO TBLATTACHMENT (ID, IDRESPONSE, FOLLOWUP, FILENAME) VALUES ('A4', 5, 4, '/tmp/a4.pdf')");
    window.btnDelete->click();
    window.btnFollowup->click();
    EXPECT_EQ(numbers(window), QList<int>({1, 3, 4}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLATTACHMENT WHERE FOLLOWUP = 4").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLRESPONDER WHERE FOLLOWUP = -1").toInt(), 1);
}

TEST_F(FollowUpsWindow, DeleteOnAnEmptySequenceAsksNothing)
{
    // With no rows nothing is selected, so Delete must not raise any box.
    TfrmFollowUps window(db.dm());
    window.OpenSequence(5);
    window.btnDelete->click();
    EXPECT_TRUE(boxes.isEmpty());
}

} // namespace
} // namespace mox::test
