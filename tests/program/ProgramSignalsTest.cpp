// The real program ended by the signals of a logout, a service manager or a
// terminal: it ends as Exit ends it, soon, and leaves its settings file.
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

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

} // namespace
} // namespace mox::test
