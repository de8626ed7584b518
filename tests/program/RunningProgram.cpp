/*
 * Builds a temporary program folder for tests of the real program and runs the program there as a
 * child process. The database is made by a second run of this test executable, filtered down to
 * ProgramFolderSetup and told the folder and the responder INSERT through environment variables;
 * it adds the EMLNEWS list table and one auto-responder row. Both that child and the program get
 * the same engine lock folder inside the temporary folder. The constructor then copies the program
 * binary into the folder and sets up an offscreen environment; a start method launches it and
 * polls every 50 ms for a condition. waitForExit, also run by the destructor, kills a program that
 * outlasts its wait.
 */
#include "RunningProgram.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdlib>
#include <stdexcept>

namespace mox::test {

namespace {

constexpr int kStartTimeoutMs = 90000;

// startAndWaitUntilIdle takes the appearance of any pass log file as the point the program's start
// has reached.
bool HasPassLog(const QString& folder)
{
    return !QDir(folder + QStringLiteral("Logs")).entryList({QStringLiteral("arlog_*.txt")}, QDir::Files).isEmpty();
}

QString EngineLockFolder(const QString& folder)
{
    const QString lockFolder = folder + QStringLiteral("engine-lock");
    // mkpath also succeeds when the folder already exists, so the database maker and the program
    // can each call this and get the same path.
    QDir().mkpath(lockFolder);
    return lockFolder;
}

// Both names carry the setup to the child run: the folder and the INSERT, which the child reads
// back in ProgramFolderSetup.
const char* const kSetupFolder = "MOX_PROGRAM_SETUP_FOLDER";

const char* const kSetupResponder = "MOX_PROGRAM_SETUP_RESPONDER";
// The default row: id 5, title Newsletter and an empty list table name, so the window's pass
// reports "Newsletter" without reaching any mailbox.
const QString kResponderWithoutMailbox =
    QStringLiteral("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (5, 'Newsletter', '')");

void MakeDatabase(const QString& folder, const QString& responderInsert)
{
    DataModuleDialogs dialogs;
    // Fixed answers replace the dialogs, so that DataModuleCreate runs with no window and never
    // waits on a user.
    dialogs.ask = [](const QString&, const QString&) { return 6; };
    dialogs.inform = [](const QString&, const QString&) {};
    TdmFIB dm(folder, dialogs);
    if (!dm.DataModuleCreate())
        throw std::runtime_error("the program's database could not be made");
    // The list table an auto-responder of these tests may name.
    ExecCommitted(dm, QStringLiteral("CREATE TABLE EMLNEWS (ID CHAR(36) NOT NULL PRIMARY KEY, STATUS INTEGER, "
                                     "EMAIL CHAR(80), FOLLOWUPDATE DATE, FOLLOWUP INTEGER)"));
    // The responder is inserted after the table it may name.
    ExecCommitted(dm, responderInsert);
}

// The database is made by another process, with an engine lock folder of
// its own that the program shares: the program's engine is then the only
// one that has the database open while it runs.
void MakeDatabaseInAnotherProcess(const QString& folder, const QString& responderInsert)
{
    QProcess maker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kSetupFolder), folder);
    env.insert(QString::fromLatin1(kSetupResponder), responderInsert);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), EngineLockFolder(folder));
    maker.setProcessEnvironment(env);
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    // The child's output is forwarded to this process's, so a failing setup shows its own test
    // messages.
    maker.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ProgramFolderSetup.*")});
    // Exit code 0 alone is not enough, because a skipped test also exits 0; the database file must
    // exist as well.
    if (!maker.waitForFinished(kStartTimeoutMs) || maker.exitStatus() != QProcess::NormalExit || maker.exitCode() != 0
        || !QFile::exists(folder + QStringLiteral("data/fibemail.fdb")))
        throw std::runtime_error("the program's database could not be made");
}

// Not a test of its own: the process that makes the program's database.
TEST(ProgramFolderSetup, MakesTheDatabase)
{
    const char* folder = std::getenv(kSetupFolder);
    // In an ordinary test run the variable is absent and this test only skips.
    if (!folder)
        GTEST_SKIP() << "run by RunningProgram only";
    MakeDatabase(QString::fromLocal8Bit(folder), qEnvironmentVariable(kSetupResponder));
}

} // namespace

RunningProgram::RunningProgram(const QString& responderInsert)
{
    // Without the temporary folder nothing can be made, so the test fails at construction.
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    MakeDatabaseInAnotherProcess(folder(), responderInsert.isEmpty() ? kResponderWithoutMailbox : responderInsert);
    // The program runs from the temporary folder, which the program uses as its program folder, as
    // the pass in the desktop test does without --folder.
    const QString binary = folder() + QStringLiteral("moxautoresponder");
    if (!QFile::copy(QStringLiteral(MOX_PROGRAM_BINARY), binary))
        throw std::runtime_error("the program could not be copied");
    // Adding owner execute keeps the copy runnable whatever permissions the copy gets.
    QFile::setPermissions(binary, QFile::permissions(binary) | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The program gets the lock folder the database maker used.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), EngineLockFolder(folder()));
    process_.setProcessEnvironment(env);
    process_.setProgram(binary);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
}

// waitForExit(0) kills a program that has not ended yet and waits for it to be reaped.
RunningProgram::~RunningProgram()
{
    waitForExit(0);
}

bool RunningProgram::startAndWaitUntilIdle()
{
    return startAndWaitUntil([this] { return HasPassLog(folder()); });
}

bool RunningProgram::startAndWaitUntil(const std::function<bool()>& reached)
{
    process_.start();
    if (!process_.waitForStarted())
        return false;
    const QDeadlineTimer deadline(kStartTimeoutMs);
    // reached() is checked before the deadline, so a condition that already holds returns true at
    // once; a program that ends first returns false without waiting out the 90 s.
    while (!reached()) {
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool RunningProgram::waitForExit(int milliseconds)
{
    if (process_.state() == QProcess::NotRunning)
        return true;
    // On time-out the program is killed and reaped, and the result is false even though it has now
    // ended.
    if (process_.waitForFinished(milliseconds))
        return true;
    process_.kill();
    process_.waitForFinished(-1);
    return false;
}

} // namespace mox::test
