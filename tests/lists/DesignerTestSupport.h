#pragma once
// What the designer window tests share: the message boxes answered and
// recorded, and typing into the cell editor a grid has open.
#include "MessageBox.h"

#include <QApplication>
#include <QList>
#include <QTest>

#include <gtest/gtest.h>

namespace mox::test {

// Answers every box (Yes to questions, OK otherwise, or the given answer)
// and keeps what each one said; the real box is back when it goes.
class AnsweredBoxes {
public:
    explicit AnsweredBoxes(int answerToQuestions = MsgResult::Yes) : answer(answerToQuestions)
    {
        previous_ = SetMessageBoxResponder([this](const MessageBoxRequest& r) {
            shown.append(r);
            return r.buttons.testFlag(MsgButton::Yes) ? answer : int(MsgResult::Ok);
        });
    }
    ~AnsweredBoxes() { SetMessageBoxResponder(previous_); }
    AnsweredBoxes(const AnsweredBoxes&) = delete;
    AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;

    QStringList contents() const
    {
        QStringList texts;
        for (const MessageBoxRequest& r : shown)
            texts.append(r.content);
        return texts;
    }

    int answer;
    QList<MessageBoxRequest> shown;

private:
    MessageBoxResponder previous_;
};

// Types into the widget that has the focus (the open cell editor) and
// ends the cell with Enter.
inline void typeIntoCell(const QString& text)
{
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

} // namespace mox::test
