// The real program ended by the signals of a logout, a service manager or a
// terminal: it ends as Exit ends it, soon, and leaves its settings file.
#include "FakeMailServer.h"
#include "RunningProgram.h"

#include <gtest/gtest.h>

#include <QFile>

#include <csignal>
#include <cstring>

namespace mox::test {
namespace {

constexpr int kExitWithinMs = 10000;

class ProgramSignal : public ::testing::TestWithParam<int> {};

TEST_P(ProgramSignal, EndsTheProgramAsExitDoes)
{
    RunningProgram program;
    ASSERT_TRUE(program.startAndWaitUntilIdle()) << "the program did not come up";
    ASSERT_FALSE(QFile::exists(program.folder() + "autorespond.ini"));

    ASSERT_EQ(::kill(static_cast<pid_t>(program.pid()), GetParam()), 0);
    ASSERT_TRUE(program.waitForExit(kExitWithinMs)) << "still running " << kExitWithinMs << " ms after the signal";
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_TRUE(QFile::exists(program.folder() + "autorespond.ini"));
}

// A pass waiting on a mailbox server that has stopped answering is asked to
// abort; the program ends once the pass has given up. The abort interrupts
// the mail command in progress: the wait is well inside the connection's
// own time-outs (30 s to connect, 60 s idle), which would otherwise end it.
TEST(ProgramSignalDuringAPass, AbortsThePassAndEndsAsExitDoes)
{
    FakeMailServer silent({Send(QByteArray(), FakeStep::Then::Stall)});
    RunningProgram program(
        QStringLiteral("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME, FLDSTATUS, FLDEMAIL, FLDFOLLOWUPDATE, "
                       "FLDFOLLOWUP, POP3SERVER, POP3PORTNO, POP3USERNAME, POP3PWD, POP3AUTH, POP3SSL, POP3MSG) "
                       "VALUES (5, 'Newsletter', 'EMLNEWS', 'STATUS', 'EMAIL', 'FOLLOWUPDATE', 'FOLLOWUP', "
                       "'127.0.0.1', %1, 'user', 'secret', 1, 1, 1)")
            .arg(silent.port()));
    ASSERT_TRUE(program.startAndWaitUntil([&] { return silent.connections() > 0; }))
        << "the pass never reached the mailbox";

    ASSERT_EQ(::kill(static_cast<pid_t>(program.pid()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForExit(kExitWithinMs)) << "still running " << kExitWithinMs << " ms after the signal";
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_TRUE(QFile::exists(program.folder() + "autorespond.ini"));
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

} // namespace
} // namespace mox::test
