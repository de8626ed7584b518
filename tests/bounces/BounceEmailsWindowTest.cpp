// The bounced-address register window offscreen: its columns in order and
// read-only, the long text in a read-only viewer, and "&Delete" with its
// question.
#include "Bookkeeping.h"
#include "BounceRegister.h"
#include "Dataset.h"
#include "MessageBox.h"
#include "TestDatabase.h"
#include "ufrmBounceEmails.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace mox::test {
namespace {

// Tests TfrmBounceEmails, shown offscreen over a TestDatabase, through its grid, viewer and delete
// button. The constructor installs a message-box responder that records every request and answers
// `answer` when the box offers Yes, or Ok otherwise; the destructor puts the previous responder
// back. Each test adds register rows with AddBouncedEmail and builds the window on db.dm(). It
// then compares what captions() and column() read from the grid's header and model against
// registered(), which counts table rows, so the view and the stored data are checked separately.
class BounceEmailsWindow : public ::testing::Test {
protected:
    BounceEmailsWindow()
    {
        // Only boxes offering Yes get the test's chosen answer; plain notices are acknowledged
        // with Ok.
        previous_ = SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.append(request);
            return request.buttons.testFlag(MsgButton::Yes) ? answer : int(MsgResult::Ok);
        });
        // P1 is the only phrase, so rows with any other bounce ID show an empty message.
        db.exec("INSERT INTO TBLBOUNCEMSG (ID, BOUNCEMSG) VALUES ('P1', 'undelivered mail')");
    }
    // Restoring the responder keeps this capture from reaching later tests.
    ~BounceEmailsWindow() override { SetMessageBoxResponder(previous_); }

    // The captions of the visible columns, left to right.
    static QStringList captions(const TfrmBounceEmails& window)
    {
        QHeaderView* header = window.cxGridBounce->horizontalHeader();
        QStringList shown;
        // Walks visual positions and maps each to its model column, so the list follows the order
        // on screen and skips hidden sections.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!header->isSectionHidden(column))
                shown << window.cxGridBounce->model()->headerData(column, Qt::Horizontal).toString();
        }
        return shown;
    }
    // The text of the column with this caption, top to bottom.
    static QStringList column(const TfrmBounceEmails& window, const QString& caption)
    {
        QAbstractItemModel* model = window.cxGridBounce->model();
        QStringList texts;
        // Matches by caption, so the result is independent of column order; an unknown caption
        // gives an empty list.
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                for (int row = 0; row < model->rowCount(); ++row)
                    texts << model->index(row, c).data().toString();
        return texts;
    }
    int registered() { return db.scalar("SELECT COUNT(*) FROM TBLBOUNCEEMAIL").toInt(); }

    TestDatabase db;
    QList<MessageBoxRequest> boxes;
    // Yes by default, so Delete removes a row unless a test changes the answer.
    int answer = MsgResult::Yes;

private:
    MessageBoxResponder previous_;
};

TEST_F(BounceEmailsWindow, ListsTheRegisterInAddressOrderUnderItsFourColumns)
{
    // zed is added first but listed second, which shows the rows are sorted by address.
    AddBouncedEmail("zed@example.test", "P1", "mox_Dest_Email: zed@example.test");
    // GONE has no phrase row, hence the blank message for amy below.
    AddBouncedEmail("amy@example.test", "GONE", "mox_Dest_Email: amy@example.test");
    TfrmBounceEmails window(db.dm());
    window.show();
    EXPECT_EQ(window.windowTitle(), "Bounced Email List");
    EXPECT_EQ(window.findChild<QLabel*>("lblHeading")->text(), "Bounced Email List");
    EXPECT_EQ(window.btnDelete->text(), "&Delete");
    EXPECT_EQ(window.btnClose->text(), "&Close (esc)");
    EXPECT_EQ(window.cxGridBounce->accessibleName(), "Bounced email addresses");
    EXPECT_EQ(captions(window),
              QStringList({"Email Address", "Bounce message", "Bounce Date", "Bounce Original Text"}));
    EXPECT_EQ(column(window, "Email Address"), QStringList({"amy@example.test", "zed@example.test"}));
    // amy's phrase is gone.
    EXPECT_EQ(column(window, "Bounce message"), QStringList({"", "undelivered mail"}));
    EXPECT_EQ(column(window, "Bounce Original Text"),
              QStringList({"mox_Dest_Email: amy@example.test", "mox_Dest_Email: zed@example.test"}));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(BounceEmailsWindow, TypingSearchesInsteadOfEditingAndTheLongTextOpensReadOnly)
{
    AddBouncedEmail("amy@example.test", "P1", "line one\r\nline two");
    AddBouncedEmail("bob@example.test", "P1", "x");
    AddBouncedEmail("carl@example.test", "P1", "y");
    TfrmBounceEmails window(db.dm());
    window.show();
    // Activating the window lets the key clicks reach the focused grid offscreen.
    QApplication::setActiveWindow(&window);
    QTableView* grid = window.cxGridBounce;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // Typing "ca" jumps to the first row starting with it, carl at row 2, instead of editing a
    // cell.
    QTest::keyClicks(grid, "ca");
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(column(window, "Email Address").value(2), "carl@example.test");

    // The long text: a read-only viewer with a vertical scroll bar.
    int longText = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == "Bounce Original Text")
            longText = c;
    ASSERT_GE(longText, 0);
    const QModelIndex cell = grid->model()->index(0, longText);
    grid->setCurrentIndex(cell);
    // Editing the long-text cell opens a QPlainTextEdit as a child of the grid's viewport, found
    // below.
    grid->edit(cell);
    auto* viewer = grid->viewport()->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isReadOnly());
    EXPECT_EQ(viewer->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(viewer->toPlainText().contains("line two"));
    EXPECT_FALSE(viewer->accessibleName().isEmpty());
    // The other columns open nothing.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    // The address column gives no editor at all.
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(1, 0)).testFlag(Qt::ItemIsEditable));
    window.close();
    // Neither the typing nor the viewer changed the register.
    EXPECT_EQ(registered(), 3);
}

TEST_F(BounceEmailsWindow, DeleteAsksAndRemovesTheFocusedAddressOnlyOnYes)
{
    AddBouncedEmail("amy@example.test", "P1", "a");
    AddBouncedEmail("bob@example.test", "P1", "b");
    TfrmBounceEmails window(db.dm());
    window.show();
    // Row 1 in address order is bob, the row the Yes click removes.
    window.cxGridBounce->setCurrentIndex(window.cxGridBounce->model()->index(1, 0));

    answer = MsgResult::No;
    window.btnDelete->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().content, "Remove selected email from Bounce list\rAre you sure");
    EXPECT_EQ(boxes.first().buttons, MsgButton::Yes | MsgButton::No);
    EXPECT_EQ(boxes.first().icon, MsgIcon::Question);
    EXPECT_EQ(boxes.first().defaultButton, MsgDefault::No); // Enter answers No
    EXPECT_EQ(registered(), 2);
    // A box that could not be shown is no Yes either.
    answer = MsgResult::Failed;
    window.btnDelete->click();
    // The failed box is the second recorded request; bob is still stored.
    EXPECT_EQ(registered(), 2);

    answer = MsgResult::Yes;
    window.btnDelete->click();
    // One question per click: No, Failed, then Yes.
    EXPECT_EQ(boxes.size(), 3);
    EXPECT_EQ(registered(), 1);
    EXPECT_FALSE(IsEmailBounced("bob@example.test"));
    EXPECT_TRUE(IsEmailBounced("amy@example.test"));
    EXPECT_EQ(column(window, "Email Address"), QStringList({"amy@example.test"}));
    // The focus moves to the one remaining row.
    EXPECT_EQ(window.cxGridBounce->currentIndex().row(), 0);
}

TEST_F(BounceEmailsWindow, EmptyRegisterAsksAndDeletesNothing)
{
    TfrmBounceEmails window(db.dm());
    window.show();
    EXPECT_EQ(window.cxGridBounce->model()->rowCount(), 0);
    // Even with no rows the question is asked, and Yes deletes nothing.
    window.btnDelete->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().content, "Remove selected email from Bounce list\rAre you sure");
    EXPECT_EQ(registered(), 0);
}

TEST_F(BounceEmailsWindow, EscapeClosesTheWindowAndItsQuery)
{
    AddBouncedEmail("amy@example.test", "P1", "a");
    TfrmBounceEmails window(db.dm());
    window.show();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(window.cxGridBounce, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    // Closing also deactivates the register's dataset, so no query stays open.
    EXPECT_FALSE(window.bounceRegister().dataset().active());
}

} // namespace
} // namespace mox::test
