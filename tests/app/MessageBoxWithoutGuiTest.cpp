// GUI-free code may reach a message box; without a widget application and
// without a responder it must fail softly rather than abort.
#include "MessageBox.h"

#include <gtest/gtest.h>

namespace mox {
namespace {

TEST(MessageBoxWithoutGui, ReturnsFailedInsteadOfShowing)
{
    EXPECT_EQ(ShowMessageBox(QString(), QString(), QStringLiteral("text"), MsgButton::Yes | MsgButton::No,
                             MsgIcon::Question, MsgDefault::No),
              MsgResult::Failed);
}

} // namespace
} // namespace mox
