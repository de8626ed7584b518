// The desktop copy and a pass started by a timer share the database: while
// the program runs with its window, "--process" from the same folder opens
// the database too and runs its pass.
#include "RunningProgram.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace mox::test {
namespace {

TEST(DesktopAndHeadless, PassRunsWhileTheDesktopCopyHasTheDatabaseOpen)
{
    RunningProgram program;
    ASSERT_TRUE(program.startAndWaitUntilIdle()) << "the program did not come up";

    QProcess pass;
    QProcessEnvironment env = program.process().processEnvironment(); // the same engine lock folder
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    pass.setProcessEnvironment(env);
    // No --folder: the executable's own folder, as for the desktop copy.
    pass.start(program.folder() + QStringLiteral("moxautoresponder"), {QStringLiteral("--process")});
    ASSERT_TRUE(pass.waitForFinished(90000));
    const QByteArray out = pass.readAllStandardOutput();
    EXPECT_EQ(pass.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pass.exitCode(), 0) << pass.readAllStandardError().toStdString() << out.toStdString();
    EXPECT_TRUE(out.contains("AR: Auto responder <b>Newsletter</b>\n")) << out.toStdString();
    EXPECT_TRUE(out.endsWith("FINISH: Operation Completed\n")) << out.toStdString();
    EXPECT_EQ(program.process().state(), QProcess::Running);
}

} // namespace
} // namespace mox::test
