/*
 * Checks the Enter-to-next-field helpers on a real, shown dialog with three line edits and a
 * default Save button. The fixture shows the dialog, waits until it is active and puts focus on
 * the first field, so every test starts from a known focus. FocusNextControl is called directly
 * with a key code that it may rewrite, and the focus move is expected to arrive later, through the
 * event loop. InstallEnterMovesFocus is driven by real key clicks, and Save's click counter shows
 * whether Enter ever reached the default button.
 */
#include "FocusNextControl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace mox {
namespace {

// A dialog with three fields and a default button, as the settings windows
// have them.
class FocusNextControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&dialog);
        for (QLineEdit* field : {first, second, third})
            layout->addWidget(field);
        save->setDefault(true);
        QObject::connect(save, &QPushButton::clicked, [this] { ++saveClicks; });
        layout->addWidget(save);
        dialog.show();
        // A focus request on a window that is not yet active may not take effect, so the fixture
        // waits for activation before setting focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        first->setFocus();
        // Focus changes are delivered through the event loop, so the fixture waits for the first
        // field to own focus rather than assuming it at once.
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == first; }));
    }

    QDialog dialog;
    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;
    QLineEdit* third = new QLineEdit;
    QPushButton* save = new QPushButton(QStringLiteral("Save"));
    int saveClicks = 0;
};

TEST_F(FocusNextControlTest, EnterBecomesOneAndFocusMovesAfterTheHandler)
{
    int key = Qt::Key_Return;
    // The key is passed by reference and may be rewritten by the call.
    FocusNextControl(&dialog, key);
    // Return is rewritten to 1, yet the focus is still on the first field right after the call, so
    // the move is queued and happens only once control returns to the event loop.
    EXPECT_EQ(key, 1);
    EXPECT_EQ(QApplication::focusWidget(), first) << "the move waits for the key handler to finish";
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == second; }));

    // The raw carriage-return code 13 is handled the same way as Qt::Key_Return.
    key = 13;
    FocusNextControl(&dialog, key);
    EXPECT_EQ(key, 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == third; }));
}

TEST_F(FocusNextControlTest, OtherKeysAreLeftAlone)
{
    // Letters, Tab, Escape and the raw escape code 27 are all expected to come back unchanged.
    for (int original : {int(Qt::Key_A), int(Qt::Key_Tab), int(Qt::Key_Escape), 27}) {
        int key = original;
        FocusNextControl(&dialog, key);
        EXPECT_EQ(key, original);
    }
    // Gives any wrongly queued focus move time to arrive before the check that focus never left
    // the first field.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST_F(FocusNextControlTest, EnterInAFieldMovesOnWithoutPressingTheDefaultButton)
{
    for (QLineEdit* field : {first, third})
        InstallEnterMovesFocus(field);
    second->setEnabled(false); // skipped, as Tab skips it

    QTest::keyClicks(first, QStringLiteral("abc"));
    // The text typed before Return must survive, so Enter is not taken as an edit of the field.
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == third; }));
    // The keypad Enter key counts as Enter too; from the last field, focus goes on to the Save
    // button without pressing it.
    QTest::keyClick(third, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == save; }));

    EXPECT_EQ(first->text(), QStringLiteral("abc"));
    // Neither Enter pressed the default button, so the dialog is expected to stay open.
    EXPECT_EQ(saveClicks, 0);
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
} // namespace mox
