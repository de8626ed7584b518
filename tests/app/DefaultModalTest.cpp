/*
 * Tests TfrmDefaultModal: Escape closes it as Rejected whichever control in pnlForm holds the
 * focus, including one that accepts every key, while other keys still reach that control; Escape
 * in a dialog opened over it closes only that dialog; and the caption strip sits above pnlForm,
 * which takes most of the room. Each parameterised case builds its control through a FocusCase
 * factory.
 */
#include "DefaultModal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace mox {
namespace {

// A control that takes every key press for itself, as some editors do.
// Counts the key presses that reach a control.
class KeyPressCounter : public QObject {
public:
    int count = 0;

protected:
    // Counts before the control sees the event and returns false, so the press still goes on to
    // the control.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++count;
        return false;
    }
};

// Accepts every key without acting on it, so closing on Escape cannot depend on the control
// leaving Escape unaccepted.
class KeySwallowingEdit : public QPlainTextEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
};

struct FocusCase {
    const char* name;
    std::function<QWidget*()> makeControl;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const FocusCase& focusCase, std::ostream* out)
{
    *out << focusCase.name;
}

class DefaultModalEscape : public ::testing::TestWithParam<FocusCase> {};

TEST_P(DefaultModalEscape, ClosesWithCancelWhateverControlHasTheFocus)
{
    TfrmDefaultModal form;
    QWidget* control = GetParam().makeControl();
    // The line edit goes in first, so the control under test is not the only one that can take the
    // focus.
    auto* body = new QVBoxLayout(form.pnlForm);
    body->addWidget(new QLineEdit);
    body->addWidget(control);
    form.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    control->setFocus();
    // Focus changes arrive through the event loop, hence the wait before keys are sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == control; }));

    // Other keys still reach the control.
    KeyPressCounter counter;
    control->installEventFilter(&counter);
    QTest::keyClick(control, Qt::Key_A);
    EXPECT_EQ(counter.count, 1);
    EXPECT_TRUE(form.isVisible());

    QTest::keyClick(control, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// The last argument names each instance after its case, giving test names ending in /LineEdit,
// /PlainTextEdit and /KeySwallowingEdit.
INSTANTIATE_TEST_SUITE_P(
    Controls, DefaultModalEscape,
    ::testing::Values(FocusCase{"LineEdit", [] { return static_cast<QWidget*>(new QLineEdit); }},
                      FocusCase{"PlainTextEdit", [] { return static_cast<QWidget*>(new QPlainTextEdit); }},
                      FocusCase{"KeySwallowingEdit",
                                [] { return static_cast<QWidget*>(new KeySwallowingEdit); }}),
    [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

TEST(DefaultModal, EscapeInAWindowOpenedOverItClosesOnlyThatWindow)
{
    TfrmDefaultModal form;
    form.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The dialog is a child of form, so both are open at once when Escape is pressed.
    QDialog over(&form);
    auto* field = new QLineEdit(&over);
    over.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&over));
    field->setFocus();

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(over.isVisible());
    EXPECT_TRUE(form.isVisible());
}

TEST(DefaultModal, CaptionStripAndBody)
{
    TfrmDefaultModal form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<Modal Form>"));
    EXPECT_EQ(form.findChild<QFrame*>(QStringLiteral("topBar")), form.topBar);
    EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("pnlForm")), form.pnlForm);

    auto* heading = new QLabel(QStringLiteral("Heading"));
    form.topBarLayout()->addWidget(heading);
    auto* body = new QVBoxLayout(form.pnlForm);
    body->addWidget(new QPlainTextEdit);
    form.resize(400, 300);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(heading->isVisible());
    // The strip's bottom edge must not reach below the top edge of the body.
    EXPECT_LE(form.topBar->geometry().bottom(), form.pnlForm->geometry().top());
    EXPECT_GT(form.pnlForm->height(), form.topBar->height()) << "the body takes the room";
}

} // namespace
} // namespace mox
