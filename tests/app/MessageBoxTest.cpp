/*
 * Exercises ShowMessageBox by showing real boxes and acting on them as a user would.
 * ShowAndInteract queues a zero-delay timer that fires from inside the box's modal loop, picks up
 * the active modal QMessageBox and hands it to the test's lambda. A five-second watchdog records a
 * failure and closes any box the lambda left open. The tests cover the title fallback, which
 * button Enter and Escape press, the fixed button order, literal texts, the icon mapping, the
 * responder hook that answers without a box, and the busy cursor being lifted while a box waits.
 */
#include "MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace mox {
namespace {

// Shows a real box and lets `interact` work on it once it is up. A watchdog
// closes a box the interaction left open, so a fault cannot hang the run.
int ShowAndInteract(const std::function<void(QMessageBox&)>& interact, const QString& title,
                    const QString& instruction, const QString& content, MsgButtons buttons, int icon,
                    int defaultButton)
{
    // Set by the queued lambda; stays false when no modal QMessageBox was found, which is reported
    // once the box call returns.
    bool sawBox = false;
    // The zero-delay timer can only fire once ShowMessageBox has entered the box's event loop, so
    // at that point the active modal widget is the box.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Anything other than a QMessageBox is ignored here, leaving sawBox false.
        if (!box)
            return;
        sawBox = true;
        EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        interact(*box);
    });
    // The watchdog lives on this stack frame, so it stops once the function returns and cannot
    // close a later test's box.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "the box was still open";
            // done(0) ends the modal loop, so ShowMessageBox returns and the run goes on.
            box->done(0);
        }
    });
    watchdog.start(5000);
    // Blocks until the box is answered, by the interaction or by the watchdog.
    const int result = ShowMessageBox(title, instruction, content, buttons, icon, defaultButton);
    EXPECT_TRUE(sawBox) << "no message box was shown";
    return result;
}

void PressKeyInFocus(QMessageBox& box, Qt::Key key)
{
    // Keys go to the focused widget, usually the default button, as a real key press would; with
    // no focus widget they go to the box itself.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : &box, key);
}

// The box's buttons from left to right, texts without mnemonics.
std::vector<QPushButton*> ButtonsLeftToRight(QMessageBox& box)
{
    // findChildren returns buttons in creation order, which says nothing about where they appear
    // on screen.
    auto list = box.findChildren<QPushButton*>();
    std::vector<QPushButton*> buttons(list.begin(), list.end());
    // Hidden buttons are dropped before sorting, so only the buttons the user can see are
    // compared.
    std::erase_if(buttons, [](QPushButton* b) { return !b->isVisible(); });
    // Sorting by global x gives the visual left-to-right order.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    return buttons;
}

QString Unmnemonic(const QString& text)
{
    // Removes every ampersand, so a mnemonic text such as "&Yes" compares as "Yes".
    return QString(text).remove(u'&');
}

// All six button flags, used to check the fixed display order.
const MsgButtons AllButtons = MsgButton::Close | MsgButton::Retry | MsgButton::Cancel | MsgButton::No
    | MsgButton::Yes | MsgButton::Ok;

TEST(MessageBox, BlankOrEmptyTitleGivesTheApplicationTitle)
{
    // Spaces only, a null string and a lone tab each count as a blank title.
    for (const QString& title : {QStringLiteral("   "), QString(), QStringLiteral("\t")}) {
        QString shownTitle;
        const int result = ShowAndInteract(
            [&](QMessageBox& box) {
                shownTitle = box.windowTitle();
                PressKeyInFocus(box, Qt::Key_Return);
            },
            title, QString(), QStringLiteral("Saved."), MsgButton::Ok, MsgIcon::Information, MsgDefault::First);
        // A blank title is expected to be replaced by the application title.
        EXPECT_EQ(shownTitle, QStringLiteral("Mox Auto Responder"));
        EXPECT_EQ(result, MsgResult::Ok);
    }
}

TEST(MessageBox, GivenTitleIsKept)
{
    QString shownTitle;
    ShowAndInteract(
        [&](QMessageBox& box) {
            shownTitle = box.windowTitle();
            PressKeyInFocus(box, Qt::Key_Return);
        },
        QStringLiteral("Import"), QString(), QStringLiteral("Done."), MsgButton::Ok, MsgIcon::Information,
        MsgDefault::First);
    EXPECT_EQ(shownTitle, QStringLiteral("Import"));
}

TEST(MessageBox, EnterPressesTheDefaultButton)
{
    struct Case {
        MsgButtons buttons;
        int defaultCode;
        int expected;
    };
    const Case cases[] = {
        {MsgButton::Yes | MsgButton::No, MsgDefault::First, MsgResult::Yes},
        {MsgButton::Yes | MsgButton::No, MsgDefault::Cancel, MsgResult::No}, // a destructive question
        {MsgButton::Yes | MsgButton::No, MsgDefault::No, MsgResult::No},
        {MsgButton::Yes | MsgButton::No, MsgDefault::Ok, MsgResult::Yes},
        {MsgButton::Yes | MsgButton::No, MsgDefault::Yes, MsgResult::Yes},
        {MsgButton::Yes | MsgButton::No | MsgButton::Cancel, MsgDefault::Cancel, MsgResult::Cancel},
        {MsgButton::Ok | MsgButton::Cancel, MsgDefault::Ok, MsgResult::Ok},
        {MsgButton::Ok | MsgButton::Cancel, MsgDefault::Cancel, MsgResult::Cancel},
        {MsgButton::Ok | MsgButton::Cancel, MsgDefault::No, MsgResult::Ok}, // not shown: the first
        {MsgButton::Ok, MsgDefault::First, MsgResult::Ok},
        {MsgButton::Retry | MsgButton::Close, 99, MsgResult::Retry},
    };
    for (const Case& c : cases) {
        const int result = ShowAndInteract([](QMessageBox& box) { PressKeyInFocus(box, Qt::Key_Return); },
                                           QString(), QStringLiteral("Delete"), QStringLiteral("Delete the row?"),
                                           c.buttons, MsgIcon::Question, c.defaultCode);
        EXPECT_EQ(result, c.expected) << "buttons " << c.buttons.toInt() << ", default " << c.defaultCode;
    }
}

// Escape is expected to answer Cancel when that button is there, otherwise No, and OK when OK is
// the only button; it never answers Yes.
TEST(MessageBox, EscapeAnswersCancelOrNoButNeverYes)
{
    struct Case {
        MsgButtons buttons;
        int expected;
    };
    const Case cases[] = {
        {MsgButton::Yes | MsgButton::No, MsgResult::No},
        {MsgButton::Yes | MsgButton::No | MsgButton::Cancel, MsgResult::Cancel},
        {MsgButton::Ok | MsgButton::Cancel, MsgResult::Cancel},
        {MsgButton::Ok, MsgResult::Ok},
    };
    for (const Case& c : cases) {
        const int result = ShowAndInteract([](QMessageBox& box) { PressKeyInFocus(box, Qt::Key_Escape); },
                                           QString(), QString(), QStringLiteral("Continue?"), c.buttons,
                                           MsgIcon::Question, MsgDefault::First);
        EXPECT_EQ(result, c.expected) << "buttons " << c.buttons.toInt();
    }
}

TEST(MessageBox, ButtonsShowInFixedOrderAndAnswerTheirCodes)
{
    // Each pass clicks one button by its text and expects that button's result code.
    const std::pair<const char*, int> expected[] = {
        {"OK", MsgResult::Ok},       {"Yes", MsgResult::Yes},     {"No", MsgResult::No},
        {"Cancel", MsgResult::Cancel}, {"Retry", MsgResult::Retry}, {"Close", MsgResult::Close},
    };
    for (const auto& [clickText, code] : expected) {
        QStringList order;
        const int result = ShowAndInteract(
            [&, clickText = clickText](QMessageBox& box) {
                // Records the visual order first, then clicks the one button whose text matches.
                for (QPushButton* button : ButtonsLeftToRight(box))
                    order << Unmnemonic(button->text());
                for (QPushButton* button : ButtonsLeftToRight(box))
                    if (Unmnemonic(button->text()) == QLatin1String(clickText))
                        QTest::mouseClick(button, Qt::LeftButton);
            },
            QString(), QString(), QStringLiteral("All buttons"), AllButtons, MsgIcon::None, MsgDefault::First);
        // The order is fixed, whatever order the flags were combined in.
        EXPECT_EQ(order.join(u','), QStringLiteral("OK,Yes,No,Cancel,Retry,Close"));
        EXPECT_EQ(result, code) << clickText;
    }
}

TEST(MessageBox, TextsShowLiterallyWithLineBreaks)
{
    QString mainText;
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    ShowAndInteract(
        [&](QMessageBox& box) {
            // Reading the texts through QTextDocument gives the plain text the user sees; had the
            // content been taken as rich text, the bold tags would be gone.
            QTextDocument document;
            document.setHtml(box.text());
            mainText = document.toPlainText();
            document.setHtml(box.informativeText());
            informativeText = document.toPlainText();
            icon = box.icon();
            PressKeyInFocus(box, Qt::Key_Return);
        },
        QString(), QStringLiteral("ERROR"), QStringLiteral("<b>not bold</b> & co\rnext  line\r\nlast"),
        MsgButton::Ok, MsgIcon::Error, MsgDefault::First);
    // Plain text from QTextDocument can carry the Unicode line separator for a line break, so it
    // is mapped back to a newline before comparing.
    informativeText.replace(QChar::LineSeparator, u'\n');
    EXPECT_EQ(mainText, QStringLiteral("ERROR"));
    // A lone carriage return and a CR-LF pair each become one line break, the double space is
    // kept, and the markup and ampersand appear as typed.
    EXPECT_EQ(informativeText, QStringLiteral("<b>not bold</b> & co\nnext  line\nlast"));
    // MsgIcon::Error is shown with Qt's Critical icon.
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(MessageBox, IconCodes)
{
    // Shield has no Qt counterpart and is expected to be shown as Warning.
    const std::pair<int, QMessageBox::Icon> cases[] = {
        {MsgIcon::None, QMessageBox::NoIcon},           {MsgIcon::Warning, QMessageBox::Warning},
        {MsgIcon::Question, QMessageBox::Question},     {MsgIcon::Error, QMessageBox::Critical},
        {MsgIcon::Information, QMessageBox::Information}, {MsgIcon::Shield, QMessageBox::Warning},
    };
    for (const auto& [code, qtIcon] : cases) {
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        ShowAndInteract(
            [&](QMessageBox& box) {
                shown = box.icon();
                PressKeyInFocus(box, Qt::Key_Return);
            },
            QString(), QString(), QStringLiteral("icon"), MsgButton::Ok, code, MsgDefault::First);
        EXPECT_EQ(shown, qtIcon) << "icon code " << code;
    }
}

TEST(MessageBox, ResponderAnswersWithoutShowingABox)
{
    MessageBoxRequest seen;
    bool boxShown = false;
    // Setting a responder returns the one it replaces, which is kept so that it can be put back.
    MessageBoxResponder previous = SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        seen = request;
        // True only if a modal widget were open while the responder ran, which would mean a box
        // was shown as well.
        boxShown = QApplication::activeModalWidget() != nullptr;
        // The responder's return value becomes the result of ShowMessageBox.
        return int(MsgResult::No);
    });
    // The title here is a single space, so the responder should receive it already replaced by the
    // application title.
    const int result = ShowMessageBox(QStringLiteral(" "), QStringLiteral("Delete"), QStringLiteral("Sure?"),
                                      MsgButton::Yes | MsgButton::No, MsgIcon::Question, MsgDefault::Cancel);
    // Putting the previous responder back returns this test's responder, which must still be a
    // valid function.
    MessageBoxResponder mine = SetMessageBoxResponder(std::move(previous));

    EXPECT_EQ(result, MsgResult::No);
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(seen.title, QStringLiteral("Mox Auto Responder"));
    EXPECT_EQ(seen.instruction, QStringLiteral("Delete"));
    EXPECT_EQ(seen.content, QStringLiteral("Sure?"));
    EXPECT_EQ(seen.buttons, MsgButton::Yes | MsgButton::No);
    EXPECT_EQ(seen.icon, MsgIcon::Question);
    EXPECT_EQ(seen.defaultButton, MsgDefault::Cancel);
    ASSERT_TRUE(mine) << "setting a responder hands back the one it replaces";

    // With the responder removed, the real box is back.
    EXPECT_EQ(ShowAndInteract([](QMessageBox& box) { PressKeyInFocus(box, Qt::Key_Return); }, QString(),
                              QString(), QStringLiteral("real"), MsgButton::Ok, MsgIcon::Information,
                              MsgDefault::First),
              MsgResult::Ok);
}


// A busy cursor (one or several pushed) gives way to the normal arrow while
// the box waits for an answer, and is back, stacked as before, afterwards.
TEST(MessageBox, BusyCursorGivesWayWhileTheBoxIsShown)
{
    // Checked with one and with two cursors pushed on the application's override-cursor stack.
    for (int pushed : {1, 2}) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        if (pushed == 2)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        bool overriddenWhileShown = true;
        ShowAndInteract(
            [&](QMessageBox& box) {
                // While the box is open, no override cursor should be active at all.
                overriddenWhileShown = QApplication::overrideCursor() != nullptr;
                PressKeyInFocus(box, Qt::Key_Return);
            },
            QString(), QString(), QStringLiteral("busy"), MsgButton::Ok, MsgIcon::Information, MsgDefault::First);
        // Starting from true makes a box that never ran the interaction fail this check.
        EXPECT_FALSE(overriddenWhileShown) << pushed << " pushed";
        ASSERT_NE(QApplication::overrideCursor(), nullptr) << pushed << " pushed";
        // Afterwards, the top of the stack is again the last cursor pushed.
        EXPECT_EQ(QApplication::overrideCursor()->shape(), pushed == 2 ? Qt::WaitCursor : Qt::BusyCursor);
        // Pops what the test pushed; an empty stack at the end shows the box put back exactly the
        // cursors it lifted.
        QApplication::restoreOverrideCursor();
        if (pushed == 2) {
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
            QApplication::restoreOverrideCursor();
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

} // namespace
} // namespace mox
