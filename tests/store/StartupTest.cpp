// The start-up sequence: the first-run question, creation, its failure
// path, and later starts.
#include "Query.h"
#include "TdmFIB.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <unistd.h>

using namespace mox;

namespace {

struct Script {
    int answer = 6;
    QStringList asked;
    QStringList informed; // "instruction|content"
    QList<bool> statuses;
};

std::unique_ptr<TdmFIB> makeModule(const QString& folder, Script& s)
{
    DataModuleDialogs d;
    d.ask = [&s](const QString& instruction, const QString& content) {
        s.asked.append(instruction + "|" + content);
        return s.answer;
    };
    d.inform = [&s](const QString& instruction, const QString& content) { s.informed.append(instruction + "|" + content); };
    auto dm = std::make_unique<TdmFIB>(folder, d);
    dm->ShowConnectionStatus = [&s](bool connected) { s.statuses.append(connected); };
    return dm;
}

// Another start of the data module in a process of its own: this test
// program run for the child test below, on the folder and in the mode given
// through the environment.
const char* const kChildFolder = "MOX_STARTUP_CHILD_FOLDER";
const char* const kChildMode = "MOX_STARTUP_CHILD_MODE";

std::unique_ptr<QProcess> startChild(const QString& folder, const QString& mode)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildFolder, folder);
    env.insert(kChildMode, mode);
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StartupChild.StartsOnTheGivenFolder"});
    return child;
}

// The files in the data folder, by name, separated by blanks.
std::string dataFiles(const QString& folder)
{
    return QDir(folder + "data").entryList(QDir::Files).join(' ').toStdString();
}

// The number of tables a complete creation makes.
int completeTableCount()
{
    static const int count = [] {
        test::TestDatabase reference;
        return reference.scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0").toInt();
    }();
    return count;
}

// Opens the folder's database as a later start does and checks that it is
// complete: every table and the one settings row.
void expectCompleteDatabase(const QString& folder)
{
    Script s;
    auto dm = makeModule(folder, s);
    ASSERT_TRUE(dm->DataModuleCreate());
    EXPECT_TRUE(s.asked.isEmpty());
    EXPECT_EQ(test::Scalar(*dm, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0").toInt(),
              completeTableCount());
    EXPECT_EQ(test::Scalar(*dm, "SELECT COUNT(*) FROM TBLSETUP").toInt(), 1);
}

// The data folder holds the database file alone, and it is complete.
void expectOnlyTheCompleteDatabase(const QString& folder)
{
    EXPECT_EQ(dataFiles(folder), "fibemail.fdb");
    expectCompleteDatabase(folder);
}

// A first start that creates the database in the folder, then ends.
void createDatabase(const QString& folder)
{
    Script s;
    auto dm = makeModule(folder, s);
    ASSERT_TRUE(dm->DataModuleCreate());
}

} // namespace

// Not a test of its own: the other process of the tests below.
//   "race": answers Yes once the file "go" appears in the folder, so that
//           two starts pass the question together;
//   "killed": dies as soon as the new database file exists.
TEST(StartupChild, StartsOnTheGivenFolder)
{
    const char* folderValue = std::getenv(kChildFolder);
    if (!folderValue)
        GTEST_SKIP() << "run by the start-up tests only";
    const QString folder = QString::fromLocal8Bit(folderValue);
    const QString mode = QString::fromLocal8Bit(std::getenv(kChildMode));
    Script s;
    auto dm = makeModule(folder, s);
    DataModuleDialogs d;
    d.ask = [&](const QString&, const QString&) {
        while (mode == "race" && !QFile::exists(folder + "go"))
            QThread::msleep(1);
        return 6;
    };
    d.inform = [](const QString& instruction, const QString& content) {
        fprintf(stderr, "child informed: %s|%s\n", qPrintable(instruction), qPrintable(content));
    };
    dm = std::make_unique<TdmFIB>(folder, d);
    if (mode == "killed")
        dm->ShowConnectionStatus = [](bool connected) {
            if (connected)
                _exit(9);
        };
    EXPECT_TRUE(dm->DataModuleCreate());
}

TEST(Startup, TwoStartsAtOnceOnAnEmptyFolderLeaveOneCompleteDatabase)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    auto first = startChild(folder, "race");
    auto second = startChild(folder, "race");
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(second->waitForStarted());
    QFile go(folder + "go");
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    ASSERT_TRUE(first->waitForFinished(60000));
    ASSERT_TRUE(second->waitForFinished(60000));
    // One of them created the database; the other found it made, or found
    // it held by the first (embedded, one process holds a file at a time).
    EXPECT_TRUE(first->exitCode() == 0 || second->exitCode() == 0);

    expectOnlyTheCompleteDatabase(folder);
}

TEST(Startup, CreationKilledHalfwayIsNotTakenForTheDatabase)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    auto killed = startChild(folder, "killed");
    ASSERT_TRUE(killed->waitForFinished(60000));
    ASSERT_EQ(killed->exitCode(), 9);
    ASSERT_FALSE(dataFiles(folder).empty()) << "the killed start made no file";

    // The next start asks again and makes a complete database; what the
    // killed start left is cleared away.
    Script s;
    {
        auto dm = makeModule(folder, s);
        EXPECT_TRUE(dm->DataModuleCreate());
    }
    EXPECT_EQ(s.asked.size(), 1);
    expectOnlyTheCompleteDatabase(folder);
}

TEST(Startup, FailingCreationLeavesAnExistingDatabaseAlone)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    ASSERT_NO_FATAL_FAILURE(createDatabase(folder));
    // A start that decided to create while another finished first.
    Script s;
    {
        auto dm = makeModule(folder, s);
        dm->schemaPieces[2] = "CREATE TABLE BROKEN (ID NO_SUCH_DOMAIN);";
        EXPECT_FALSE(dm->CreateNewDatabase());
        EXPECT_FALSE(dm->dbFBAuto.isOpen());
    }
    expectOnlyTheCompleteDatabase(folder);
}

TEST(Startup, FirstStartAsksCreatesWelcomesAndConnects)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    Script s;
    auto dm = makeModule(folder, s);
    ASSERT_TRUE(dm->DataModuleCreate());
    EXPECT_EQ(s.asked, QStringList({"New Install|Your Auto-Responder database has not been created\rThis must exist "
                                    "before the application can start\rWould you like to create now"}));
    EXPECT_EQ(s.informed, QStringList({"|Your Autoresponder database has been created successfully\r\rWelcome to Mox "
                                       "Auto-responder utility\r"}));
    EXPECT_TRUE(QFile::exists(folder + "data/fibemail.fdb"));
    EXPECT_TRUE(dm->dbFBAuto.isOpen());
    EXPECT_EQ(dm->dbFBAuto.path(), folder + "data/fibemail.fdb");
    EXPECT_EQ(dmFIB(), dm.get());
    // Connected for creation, closed, then connected for good.
    ASSERT_FALSE(s.statuses.isEmpty());
    EXPECT_TRUE(s.statuses.last());
    dm->dbFBAuto.close();
    EXPECT_FALSE(s.statuses.last());
}

TEST(Startup, DecliningCreatesNothingAndSaysNothingMore)
{
    QTemporaryDir dir;
    Script s;
    s.answer = 7;
    auto dm = makeModule(dir.path() + "/", s);
    EXPECT_FALSE(dm->DataModuleCreate());
    EXPECT_EQ(s.asked.size(), 1);
    EXPECT_TRUE(s.informed.isEmpty());
    EXPECT_FALSE(QDir(dir.path() + "/data").exists());
    EXPECT_FALSE(dm->dbFBAuto.isOpen());
}

TEST(Startup, CreationFailingHalfwayLeavesNoFileAndAsksAgainNextTime)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    QDir().mkpath(folder + "data"); // an existing folder is reused
    Script s;
    {
        auto dm = makeModule(folder, s);
        dm->schemaPieces[2] = "CREATE TABLE TBLGOOD (ID INTEGERVALUE);\nCREATE TABLE BROKEN (ID NO_SUCH_DOMAIN);";
        EXPECT_FALSE(dm->DataModuleCreate());
        EXPECT_FALSE(dm->dbFBAuto.isOpen());
    }
    ASSERT_EQ(s.informed.size(), 1);
    EXPECT_TRUE(s.informed.at(0).startsWith("ERROR|")) << s.informed.at(0).toStdString();
    EXPECT_TRUE(s.informed.at(0).contains("NO_SUCH_DOMAIN")) << s.informed.at(0).toStdString();
    EXPECT_FALSE(QFile::exists(folder + "data/fibemail.fdb"));
    EXPECT_TRUE(QDir(folder + "data").exists());

    Script again;
    auto dm = makeModule(folder, again);
    EXPECT_TRUE(dm->DataModuleCreate());
    EXPECT_EQ(again.asked.size(), 1);
}

TEST(Startup, LaterStartConnectsStraightAwayAndLeavesTheSettingsRow)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    {
        Script s;
        auto dm = makeModule(folder, s);
        ASSERT_TRUE(dm->DataModuleCreate());
        dm->TransWrite.start();
        Query::ExecuteImmediate(dm->TransWrite, "UPDATE TBLSETUP SET CHECKINT = 15");
        dm->TransWrite.commit();
    }
    Script s;
    auto dm = makeModule(folder, s);
    ASSERT_TRUE(dm->DataModuleCreate());
    EXPECT_TRUE(s.asked.isEmpty());
    EXPECT_TRUE(s.informed.isEmpty());
    dm->TransRead.start();
    Query q(dm->dbFBAuto, dm->TransRead);
    q.setSql("SELECT COUNT(*), MAX(CHECKINT) FROM TBLSETUP");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_EQ(q.field(1).asInteger(), 15);
}

// The program's processes share the file; an engine that holds it alone (a
// tool or an older copy in the engine's default mode) keeps the program out.
TEST(Startup, DatabaseHeldByAnotherProcessSaysTheProgramIsRunning)
{
    const QString isql = QStandardPaths::findExecutable("isql-fb");
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb is not installed";
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    ASSERT_NO_FATAL_FAILURE(createDatabase(folder));
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("FIREBIRD");
    holder.setProcessEnvironment(env);
    holder.start(isql, {folder + "data/fibemail.fdb"});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("SELECT COUNT(*) FROM TBLSETUP;\n");
    ASSERT_TRUE(holder.waitForReadyRead(20000));
    Script s;
    auto dm = makeModule(folder, s);
    EXPECT_FALSE(dm->DataModuleCreate());
    ASSERT_EQ(s.informed.size(), 1);
    EXPECT_TRUE(s.informed.at(0).contains("already running")) << s.informed.at(0).toStdString();
    holder.write("QUIT;\n");
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
}

// Another process of the program (same engine set-up) may have the database
// open: a pass started by a timer while the desktop copy runs.
TEST(Startup, DatabaseOpenInAProcessOfTheProgramStillOpens)
{
    const QString isql = QStandardPaths::findExecutable("isql-fb");
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb is not installed";
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    ASSERT_NO_FATAL_FAILURE(createDatabase(folder));
    QProcess holder; // inherits this process's engine set-up
    holder.start(isql, {folder + "data/fibemail.fdb"});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("SELECT COUNT(*) FROM TBLSETUP;\n");
    ASSERT_TRUE(holder.waitForReadyRead(20000));
    Script s;
    auto dm = makeModule(folder, s);
    EXPECT_TRUE(dm->DataModuleCreate());
    EXPECT_TRUE(s.informed.isEmpty()) << s.informed.value(0).toStdString();
    EXPECT_EQ(test::Scalar(*dm, "SELECT CHECKINT FROM TBLSETUP").toInt(), 60);
    holder.write("QUIT;\n");
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
}

// A database made before passes were locked gets the lock table on connect.
TEST(Startup, OlderDatabaseGetsThePassLockTableOnConnect)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    {
        Script s;
        auto dm = makeModule(folder, s);
        ASSERT_TRUE(dm->DataModuleCreate());
        test::ExecCommitted(*dm, "DROP TABLE TBLPASSLOCK");
    }
    for (int start = 0; start < 2; ++start) {
        Script s;
        auto dm = makeModule(folder, s);
        ASSERT_TRUE(dm->DataModuleCreate());
        EXPECT_TRUE(s.informed.isEmpty());
        EXPECT_EQ(test::Scalar(*dm, "SELECT COUNT(*) FROM TBLPASSLOCK WHERE ID = 1").toInt(), 1);
    }
}
