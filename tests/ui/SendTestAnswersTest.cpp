// "Send Test Message" with answers that must send nothing.
#include "MenuFixture.h"
#include "TestDatabase.h"

#include "MessageBox.h"
#include "ufrmSetupEmail.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace mox::test {
namespace {

// One parameter set: the case name, and the answers to the recipient and sender prompts, where
// std::nullopt stands for a cancelled prompt.
struct Answers {
    const char* name;
    std::optional<QString> to;
    std::optional<QString> from;
};

// Lets gtest print a parameter by its name alone in failure messages.
void PrintTo(const Answers& answers, std::ostream* out)
{
    *out << answers.name;
}

class SendTestAnswers : public ::testing::TestWithParam<Answers> {};

TEST_P(SendTestAnswers, EmptyOrCancelledAnswerSendsNothingAndShowsNothing)
{
    TestDatabase db;
    // A closed port: any attempt to send would end in an error box.
    db.exec("UPDATE TBLSETUP SET SMTPSERVER = '127.0.0.1', SMTPPORTNO = 1");
    QList<MessageBoxRequest> boxes;
    // Records every box and answers OK; the old responder is put back only after the window's
    // scope has closed, so boxes raised while it is destroyed are counted too.
    const MessageBoxResponder previous = SetMessageBoxResponder([&](const MessageBoxRequest& r) {
        boxes.append(r);
        return MsgResult::Ok;
    });
    {
        TfrmSetupEmail window(db.dm());
        window.InputBox = [](const QString& title, const QString&) {
            // The prompts are told apart by title: "Send email to" gets the recipient answer, any
            // other title gets the sender answer.
            return title == "Send email to" ? GetParam().to : GetParam().from;
        };
        window.btnSendTest->click();
    }
    SetMessageBoxResponder(previous);
    // No box at all means neither a success message nor a connection error was shown.
    EXPECT_TRUE(boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SendTestAnswers,
    ::testing::Values(Answers{"EmptyRecipient", QString(), QString("from@rig.test")},
                      Answers{"BlankSender", QString("to@rig.test"), QString("   ")},
                      Answers{"CancelledRecipient", std::nullopt, QString("from@rig.test")},
                      Answers{"CancelledSender", QString("to@rig.test"), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SendTestMessage, AnswerThatIsNoAddressIsReportedAndNothingConnects)
{
    TestDatabase db;
    db.exec("UPDATE TBLSETUP SET SMTPSERVER = '127.0.0.1', SMTPPORTNO = 1");
    QList<MessageBoxRequest> boxes;
    const MessageBoxResponder previous = SetMessageBoxResponder([&](const MessageBoxRequest& r) {
        boxes.append(r);
        return MsgResult::Ok;
    });
    {
        TfrmSetupEmail window(db.dm());
        window.InputBox = [](const QString& title, const QString&) -> std::optional<QString> {
            // The recipient carries a CRLF and a Bcc header line, so it is not a single address.
            return title == "Send email to" ? QString("to@rig.test\r\nBcc: x@rig.test") : QString("from@rig.test");
        };
        window.btnSendTest->click();
    }
    SetMessageBoxResponder(previous);
    ASSERT_EQ(boxes.size(), 1);
    // Refused while building, before any connection (which would say the
    // port is closed).
    EXPECT_TRUE(boxes.first().content.contains("recipient", Qt::CaseInsensitive)) << boxes.first().content.toStdString();
}

} // namespace
} // namespace mox::test
