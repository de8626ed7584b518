// The bounce phrase window offscreen: its texts and names, typing a phrase
// into a new row and saving it, the empty-phrase rule, removal with its
// question and the refusal for a phrase in use, and saving on close.
#include "BouncePhrases.h"
#include "DatasetGrid.h"
#include "MessageBox.h"
#include "TestDatabase.h"
#include "ufrmSetupBounceMsg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>

namespace mox::test {
namespace {

// Installs a message box responder for the test's lifetime that records every request; boxes
// offering Yes are answered with answer, all others with Ok. The destructor puts the previous
// responder back.
class SetupBounceMsgWindow : public ::testing::Test {
protected:
    SetupBounceMsgWindow()
    {
        previous_ = SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.append(request);
            return request.buttons.testFlag(MsgButton::Yes) ? answer : int(MsgResult::Ok);
        });
    }
    ~SetupBounceMsgWindow() override { SetMessageBoxResponder(previous_); }

    void phrase(const QString& id, const QString& text)
    {
        db.exec(QStringLiteral("INSERT INTO TBLBOUNCEMSG (ID, BOUNCEMSG) VALUES ('%1', '%2')").arg(id, text));
    }
    void bounced(const QString& email, const QString& phraseId)
    {
        db.exec(QStringLiteral("INSERT INTO TBLBOUNCEEMAIL (EMAIL, BOUNCEID) VALUES ('%1', '%2')")
                    .arg(email, phraseId));
    }
    // Reads stored texts one at a time with ROWS n TO n, ordered by BOUNCEMSG and counted from 1.
    QStringList stored()
    {
        QStringList texts;
        const int count = db.scalar("SELECT COUNT(*) FROM TBLBOUNCEMSG").toInt();
        for (int i = 1; i <= count; ++i)
            texts << db.scalar(QStringLiteral("SELECT TRIM(BOUNCEMSG) FROM TBLBOUNCEMSG ORDER BY BOUNCEMSG "
                                              "ROWS %1 TO %1")
                                   .arg(i))
                         .toString();
        return texts;
    }
    // The texts of the visible column, top to bottom.
    static QStringList shown(const TfrmSetupBounceMsg& window)
    {
        QTableView* view = window.gridBounceMsg->view();
        QStringList texts;
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            if (view->isColumnHidden(column))
                continue;
            for (int row = 0; row < view->model()->rowCount(); ++row)
                texts << view->model()->index(row, column).data().toString();
        }
        return texts;
    }
    // The cell editor the grid has open on its current cell.
    static QLineEdit* openEditor(const TfrmSetupBounceMsg& window)
    {
        QTableView* view = window.gridBounceMsg->view();
        // The result is null when no editor is open on the current cell; callers assert on it.
        return qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
    }
    static void selectRow(TfrmSetupBounceMsg& window, int row)
    {
        QTableView* view = window.gridBounceMsg->view();
        // Makes the cell in column 1 of that row current, which is what Remove and the editing
        // helpers act on.
        view->setCurrentIndex(view->model()->index(row, 1));
    }
    // Edits a stored row's cell as a user does: F2, typing, Enter.
    static void retype(TfrmSetupBounceMsg& window, int row, const QString& text)
    {
        selectRow(window, row);
        QTableView* view = window.gridBounceMsg->view();
        view->setFocus();
        // F2 opens the editor on the current cell.
        QTest::keyClick(view, Qt::Key_F2);
        QLineEdit* editor = openEditor(window);
        ASSERT_TRUE(editor);
        // Selecting all first makes Delete clear the text and typing replace it.
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, text);
        // Return commits the editor's text to the cell.
        QTest::keyClick(editor, Qt::Key_Return);
        // The cell is stored once the grid is back in the event loop.
        letTheGridFinish();
    }
    static void letTheGridFinish()
    {
        // Five rounds of event processing give queued grid work time to run before the test
        // inspects the database.
        for (int round = 0; round < 5; ++round)
            QApplication::processEvents();
    }

    TestDatabase db;
    QList<MessageBoxRequest> boxes;
    // Defaults to Yes, so confirmation questions are accepted unless a test changes it.
    int answer = MsgResult::Yes;

private:
    // Restored in the destructor so the next test starts with the earlier responder.
    MessageBoxResponder previous_;
};

TEST_F(SetupBounceMsgWindow, ShowsItsTextsAndThePhrasesInOrderUnderOneNamedColumn)
{
    // Inserted with ids out of text order; the grid lists by text.
    phrase("P2", "undeliverable");
    phrase("P1", "Mail delivery failed");
    TfrmSetupBounceMsg window(db.dm());
    window.show();
    EXPECT_EQ(window.windowTitle(), "Bounced Message Details");
    EXPECT_EQ(window.findChild<QLabel*>("lblHeading")->text(), "Bounce Message Details");
    EXPECT_EQ(window.lblInfo->text(), "Enter the messages that indicate a bounced email. These can then be used to "
                                      "make sure responses are not sent to those emails in the future.");
    EXPECT_EQ(window.btnAdd->text(), "&Add");
    EXPECT_EQ(window.btnSave->text(), "&Save");
    EXPECT_EQ(window.btnCancel->text(), "&Cancel");
    EXPECT_EQ(window.btnRemove->text(), "&Remove");
    EXPECT_EQ(window.btnClose->text(), "Close");
    // The grid's navigator is hidden in this window.
    EXPECT_FALSE(window.gridBounceMsg->navigator()->isVisible());

    QTableView* view = window.gridBounceMsg->view();
    EXPECT_EQ(view->accessibleName(), "Bounce messages");
    // The info label is the grid's buddy, so its mnemonic moves focus to the grid.
    EXPECT_EQ(window.lblInfo->buddy(), view);
    int visible = 0;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        if (!view->isColumnHidden(column)) {
            ++visible;
            EXPECT_EQ(view->model()->headerData(column, Qt::Horizontal).toString(), "Bounce Message");
        }
    // Exactly one column is visible; all others are hidden.
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(shown(window), QStringList({"Mail delivery failed", "undeliverable"}));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SetupBounceMsgWindow, AddedPhraseIsTypedAtTheEndAndSaved)
{
    phrase("P1", "undeliverable");
    TfrmSetupBounceMsg window(db.dm());
    window.show();
    window.btnAdd->click();
    QLineEdit* editor = openEditor(window);
    ASSERT_TRUE(editor);
    // The editor limits a phrase to 80 characters.
    EXPECT_EQ(editor->maxLength(), 80);
    QTest::keyClicks(editor, "Returned mail");
    // The new row sits after the one stored row.
    EXPECT_EQ(window.gridBounceMsg->currentRow(), 1);
    window.btnSave->click();
    EXPECT_EQ(stored(), QStringList({"Returned mail", "undeliverable"}));
    // The new row stays where it was added until the list is read again.
    EXPECT_EQ(shown(window), QStringList({"undeliverable", "Returned mail"}));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SetupBounceMsgWindow, PhraseSavedEmptyIsGoneAtOnce)
{
    phrase("P1", "undeliverable");
    phrase("P2", "failure notice");
    TfrmSetupBounceMsg window(db.dm());
    window.show();
    // A new row saved without text.
    window.btnAdd->click();
    // Saving the empty new row leaves both tables and grid as before.
    window.btnSave->click();
    EXPECT_EQ(stored(), QStringList({"failure notice", "undeliverable"}));
    EXPECT_EQ(shown(window), QStringList({"failure notice", "undeliverable"}));
    // A stored phrase typed away and saved.
    retype(window, 0, QString());
    window.btnSave->click();
    EXPECT_EQ(stored(), QStringList({"undeliverable"}));
    EXPECT_EQ(shown(window), QStringList({"undeliverable"}));
    // Typed away in place and left without saving: gone all the same.
    retype(window, 0, QStringLiteral("   "));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(shown(window).isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

// The register cannot be asked (its table is gone): the removal fails with
// the database's own message and the phrase stays.
TEST_F(SetupBounceMsgWindow, RemovalThatFailsShowsTheDatabaseMessageAndKeepsThePhrase)
{
    phrase("P1", "undeliverable");
    // With the register table dropped, asking whether the phrase is in use fails.
    db.exec("DROP TABLE TBLBOUNCEEMAIL");
    TfrmSetupBounceMsg window(db.dm());
    window.show();
    selectRow(window, 0);
    window.btnRemove->click();
    // The first box is the removal question, answered Yes; the second carries the database error.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes.last().content.contains("TBLBOUNCEEMAIL")) << boxes.last().content.toStdString();
    EXPECT_EQ(boxes.last().icon, MsgIcon::Information);
    EXPECT_EQ(boxes.last().buttons, MsgButtons(MsgButton::Ok));
    EXPECT_EQ(stored(), QStringList({"undeliverable"}));
    EXPECT_EQ(shown(window), QStringList({"undeliverable"}));
}

TEST_F(SetupBounceMsgWindow, PhraseInUseEmptiedAndSavedStaysEmptyAfterTheRefusal)
{
    phrase("P1", "undeliverable");
    bounced("gone@example.test", "P1");
    TfrmSetupBounceMsg window(db.dm());
    window.show();
    retype(window, 0, QString());
    window.btnSave->click();
    // Lets any queued box appear before the boxes are counted.
    QApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().content, "At least one email has been flagged with this bounce message\r"
                                     "This bounce message can not be deleted");
    EXPECT_EQ(boxes.first().buttons, MsgButtons(MsgButton::Ok));
    EXPECT_EQ(boxes.first().icon, MsgIcon::Information);
    // The refused phrase keeps its row in the table, and the grid shows it blank.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLBOUNCEMSG").toInt(), 1);
    EXPECT_EQ(shown(window), QStringList({""}));
}

TEST_F(SetupBounceMsgWindow, RemoveAsksNamingThePhraseAndDeletesOnlyOnYes)
{
    phrase("P1", "failure notice");
    phrase("P2", "undeliverable");
    TfrmSetupBounceMsg window(db.dm());
    window.show();
    selectRow(window, 1);
    // Answering No must leave both phrases stored.
    answer = MsgResult::No;
    window.btnRemove->click();
    ASSERT_EQ(boxes.size(), 1);
    // The question names the phrase, set off by blank lines made of carriage returns.
    EXPECT_EQ(boxes.first().content, "This will remove the bounce message from the list\r\rundeliverable\r\r"
                                     "Are you sure that you wish to continue");
    EXPECT_EQ(boxes.first().buttons, MsgButton::Yes | MsgButton::No);
    EXPECT_EQ(boxes.first().icon, MsgIcon::Question);
    EXPECT_EQ(boxes.first().defaultButton, MsgDefault::No); // Enter answers No
    EXPECT_EQ(stored(), QStringList({"failure notice", "undeliverable"}));

    answer = MsgResult::Yes;
    // Yes on the second attempt deletes it; only the one question box is added.
    window.btnRemove->click();
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_EQ(stored(), QStringList({"failure notice"}));
    EXPECT_EQ(shown(window), QStringList({"failure notice"}));
}

TEST_F(SetupBounceMsgWindow, RemovingAPhraseInUseShowsTheRefusalOnceAndKeepsIt)
{
    phrase("P1", "undeliverable");
    bounced("one@example.test", "P1");
    bounced("two@example.test", "P1");
    TfrmSetupBounceMsg window(db.dm());
    window.show();
    selectRow(window, 0);
    window.btnRemove->click();
    QApplication::processEvents();
    // Two register rows still give a single refusal box after the question.
    ASSERT_EQ(boxes.size(), 2); // the question, then the refusal
    EXPECT_EQ(boxes.last().content, "At least one email has been flagged with this bounce message\r"
                                    "This bounce message can not be deleted");
    EXPECT_EQ(stored(), QStringList({"undeliverable"}));
    EXPECT_EQ(shown(window), QStringList({"undeliverable"}));
}

TEST_F(SetupBounceMsgWindow, CtrlDeleteOnTheGridRemovesAsRemoveDoes)
{
    phrase("P1", "undeliverable");
    TfrmSetupBounceMsg window(db.dm());
    window.show();
    selectRow(window, 0);
    window.gridBounceMsg->view()->setFocus();
    // The window must be active for the Ctrl+Delete key press to reach the grid's removal.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(window.gridBounceMsg->view(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().content.startsWith("This will remove the bounce message from the list"));
    // The default answer is Yes, so the phrase is deleted.
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(SetupBounceMsgWindow, CancelDropsTheNewRowAndTheTyping)
{
    phrase("P1", "undeliverable");
    TfrmSetupBounceMsg window(db.dm());
    window.show();
    window.btnAdd->click();
    QTest::keyClicks(openEditor(window), "never kept");
    window.btnCancel->click();
    EXPECT_EQ(shown(window), QStringList({"undeliverable"}));
    // Closing after Cancel saves nothing, since the typing was already dropped.
    window.close();
    EXPECT_EQ(stored(), QStringList({"undeliverable"}));
}

// Escape and the close button both save what is being typed.
TEST_F(SetupBounceMsgWindow, ClosingSavesTheRowBeingTyped)
{
    // Runs once with the Close button and once with Escape, each on an emptied table and a fresh
    // window.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Close");
        db.exec("DELETE FROM TBLBOUNCEMSG");
        TfrmSetupBounceMsg window(db.dm());
        window.show();
        window.btnAdd->click();
        QLineEdit* editor = openEditor(window);
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, "Returned mail");
        if (escape) {
            // Escape closes the window before the cell editor sees it.
            QApplication::setActiveWindow(&window);
            QTest::keyClick(editor, Qt::Key_Escape);
        } else {
            window.btnClose->click();
        }
        // Either way the window ends hidden with the typed phrase stored.
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(stored(), QStringList({"Returned mail"}));
    }
}

} // namespace
} // namespace mox::test
