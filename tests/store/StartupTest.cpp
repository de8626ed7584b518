// The start-up sequence: the first-run question, creation, its failure
// path, and later starts.
#include "Query.h"
#include "TdmFIB.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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

} // namespace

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

TEST(Startup, DatabaseHeldByAnotherProcessSaysTheProgramIsRunning)
{
    const QString isql = QStandardPaths::findExecutable("isql-fb");
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb is not installed";
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    {
        Script s;
        auto dm = makeModule(folder, s);
        ASSERT_TRUE(dm->DataModuleCreate());
    }
    QProcess holder;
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
