// One running copy per program folder: the lock, the request to show the
// running copy's window, and a lock left by a copy that was killed.
#include "SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>

namespace mox {
namespace {

const char* const kHolderFolder = "MOX_INSTANCE_HOLDER_FOLDER";

// Runs the event loop until the count reaches one, for at most five seconds.
bool waitForRequest(const int& requests)
{
    const QDeadlineTimer deadline(5000);
    while (requests == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return requests == 1;
}

// A start in this folder gets the lock and is the copy that a later start
// asks to show its window.
void expectNextStartTakesOver(const QString& folder)
{
    SingleInstance next(folder);
    ASSERT_TRUE(next.acquire());
    int requests = 0;
    QObject::connect(&next, &SingleInstance::showRequested, [&] { ++requests; });
    EXPECT_TRUE(SingleInstance::askRunningCopyToShow(folder));
    EXPECT_TRUE(waitForRequest(requests));
}

TEST(SingleInstance, SecondStartIsRefusedAndShowsTheRunningCopy)
{
    QTemporaryDir dir;
    SingleInstance running(dir.path() + "/");
    ASSERT_TRUE(running.acquire());
    int requests = 0;
    QObject::connect(&running, &SingleInstance::showRequested, [&] { ++requests; });

    // The same folder however it is spelt.
    SingleInstance second(dir.path() + "/../" + QDir(dir.path()).dirName());
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(SingleInstance::askRunningCopyToShow(dir.path()));
    EXPECT_TRUE(waitForRequest(requests));

    QTemporaryDir otherDir;
    SingleInstance other(otherDir.path() + "/");
    EXPECT_TRUE(other.acquire()) << "another folder is another copy";
}

TEST(SingleInstance, NextStartTakesOverOnceTheRunningCopyHasEnded)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    {
        SingleInstance ended(folder);
        ASSERT_TRUE(ended.acquire());
    }
    EXPECT_FALSE(SingleInstance::askRunningCopyToShow(folder));
    expectNextStartTakesOver(folder);
}

// Not a test of its own: a copy that takes the folder and is killed.
TEST(SingleInstanceHolder, TakesTheFolderAndIsKilled)
{
    const char* folder = std::getenv(kHolderFolder);
    if (!folder)
        GTEST_SKIP() << "run by the test below only";
    SingleInstance holder(QString::fromLocal8Bit(folder));
    if (holder.acquire())
        std::raise(SIGKILL);
}

TEST(SingleInstance, LockOfAKilledCopyIsTakenOver)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    QProcess killed;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHolderFolder, folder);
    killed.setProcessEnvironment(env);
    killed.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceHolder.*"});
    ASSERT_TRUE(killed.waitForFinished(30000));
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFile::exists(SingleInstance::lockFilePath(folder))) << "the killed copy left no lock";

    expectNextStartTakesOver(folder);
}

} // namespace
} // namespace mox
