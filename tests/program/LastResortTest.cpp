// An exception escaping a slot or an event handler becomes an error box and
// the program goes on.
#include "MessageBox.h"
#include "ProgramApplication.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace mox {
namespace {

struct EscapingCase {
    const char* name;
    std::function<void()> thrower;
    QString shownText;
};

class LastResort : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.append(request);
            return int(MsgResult::Ok);
        });
    }
    void TearDown() override { SetMessageBoxResponder(std::move(previous_)); }

    QList<MessageBoxRequest> boxes;

private:
    MessageBoxResponder previous_;
};

TEST_F(LastResort, ExceptionFromASlotIsShownAndTheProgramGoesOn)
{
    const EscapingCase cases[] = {
        {"standard exception", [] { throw std::runtime_error("Table TBLGONE is unknown"); },
         QStringLiteral("Table TBLGONE is unknown")},
        {"anything else", [] { throw 42; }, ProgramApplication::unknownErrorText()},
    };
    for (const EscapingCase& c : cases) {
        boxes.clear();
        // From a button's clicked signal, as a user's click delivers it.
        QPushButton button;
        QObject::connect(&button, &QPushButton::clicked, c.thrower);
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);

        ASSERT_EQ(boxes.size(), 1) << c.name;
        EXPECT_EQ(boxes.at(0).instruction, "ERROR") << c.name;
        EXPECT_EQ(boxes.at(0).content, c.shownText) << c.name;
        EXPECT_EQ(boxes.at(0).icon, MsgIcon::Error) << c.name;

        // The event loop is still running: a timer set afterwards fires.
        bool later = false;
        QTimer::singleShot(0, [&] { later = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return later; }, 2000)) << c.name;
    }
}

TEST_F(LastResort, ExceptionFromATimerSlotIsShown)
{
    QTimer::singleShot(0, [] { throw std::runtime_error("from a timer"); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 2000));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).content, "from a timer");
}

} // namespace
} // namespace mox
