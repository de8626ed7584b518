// The program run as "moxautoresponder --process": a real child process with
// no display at all, on a temporary program folder whose database this test
// keeps open (the program's processes share it). Its mailboxes are scripted
// servers on the loopback interface.
#include "FakeMailServer.h"
#include "PassTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

using namespace mox;
using namespace mox::test;

namespace {

using Then = FakeStep::Then;

// Upper bound in milliseconds for one program run in finish() and for each polling loop below;
// past it a run counts as hung.
constexpr int kRunMs = 90000;
// The exact line a pass prints when it cannot take the database's processing lock; the skipped
// pass prints it first, and the pass holding the lock must never print it.
const QString kAlreadyRunning = QStringLiteral("PASS: A processing pass is already running on this database.");

// Greeting, log-in and an empty mailbox, ended normally.
QList<FakeStep> EmptyMailbox()
{
    // The POP3 STAT reply "+OK 0 0" reports no messages and zero octets, which the pass prints as
    // "POP3: Messages on server 0".
    return {Send("+OK fake POP3 ready\r\n"), On("CAPA", "+OK\r\nUSER\r\nTOP\r\nUIDL\r\n.\r\n"), On("USER", "+OK\r\n"),
            On("PASS", "+OK Logged in.\r\n"), On("STAT", "+OK 0 0\r\n"), On("QUIT", "+OK\r\n", Then::Close)};
}

// A loopback port nobody listens on.
int ClosedPort()
{
    // Binding port 0 on loopback gets a free port from the system; closing the probe leaves that
    // port with no listener.
    QTcpServer probe;
    // If even the probe cannot listen, port 1 is returned instead.
    if (!probe.listen(QHostAddress::LocalHost))
        return 1;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

QStringList Lines(QByteArray bytes, const QByteArray& separator)
{
    // Example: "a\nb\n" splits into "a", "b", "" and the trailing empty entry is then dropped.
    // Empty bytes give one empty entry, which is dropped too, so the list is empty.
    QStringList lines = QString::fromUtf8(bytes).split(QString::fromLatin1(separator));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One run of the program; nothing of a display in its environment.
class ProgramRun {
public:
    // The child starts at once in the constructor; the tests' arguments are all it gets.
    explicit ProgramRun(const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With the display variables gone the child has no display, so each run checks that the
        // command line path never needs one.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(MOX_PROGRAM_BINARY), arguments);
    }
    // A run still going when the test leaves, such as one finish() gave up on, is killed and
    // reaped so no child outlives the test.
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
    }
    // Waits for the end; the exit code, or -1 when it crashed or hung.
    int finish()
    {
        // A process already seen to end, as in the two-pass test, skips the wait and only has its
        // output read.
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(kRunMs))
            return -1;
        // On a crash or time-out the output is not read, so out and err stay empty and the failure
        // message shows nothing of them.
        if (process.exitStatus() != QProcess::NormalExit)
            return -1;
        // Both streams are read only after the end, so out and err hold everything the run wrote.
        out = process.readAllStandardOutput();
        err = process.readAllStandardError();
        return process.exitCode();
    }

    QProcess process;
    QByteArray out;
    QByteArray err;
};

class HeadlessRun : public PassFixture {
protected:
    // Every test here gets the EMLNEWS list table before any responder is added.
    void SetUp() override { createListTable(QStringLiteral("EMLNEWS")); }

    void addPop3Responder(qint64 id, const QString& title, int port)
    {
        addFakePop3Responder(id, title, port);
    }
    // The folder is given explicitly, so the program works on the fixture's database and not on
    // its executable's own folder.
    QStringList processArgs() const { return {QStringLiteral("--process"), QStringLiteral("--folder"), db.programFolder()}; }

    QStringList logFileLines()
    {
        const QDir logs(db.programFolder() + QStringLiteral("Logs"));
        const QStringList files = logs.entryList({QStringLiteral("arlog_*.txt")}, QDir::Files, QDir::Name);
        // Anything but one log file becomes a single line naming the files found, so the
        // comparison with the printed lines fails and shows why.
        if (files.size() != 1)
            return {QStringLiteral("log files: %1").arg(files.join(QLatin1Char(',')))};
        QFile file(logs.filePath(files.first()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return Lines(file.readAll(), "\r\n");
    }
};

TEST_F(HeadlessRun, EveryAutoResponderProcessedExitsZeroAndPrintsTheLogFile)
{
    FakeMailServer server(EmptyMailbox());
    addPop3Responder(2, QStringLiteral("News"), server.port());
    ProgramRun run(processArgs());
    ASSERT_EQ(run.finish(), 0) << run.err.toStdString() << run.out.toStdString();
    EXPECT_TRUE(server.waitUntilDone(5000)) << server.mismatch().toStdString();
    const QStringList printed = Lines(run.out, "\n");
    EXPECT_TRUE(printed.contains(QStringLiteral("AR: Auto responder <b>News</b>")));
    EXPECT_TRUE(printed.contains(QStringLiteral("POP3: Messages on server 0")));
    // value() yields an empty string for index -1, so empty output fails this check instead of
    // reading out of range.
    EXPECT_EQ(printed.value(printed.size() - 1), QStringLiteral("FINISH: Operation Completed"));
    EXPECT_EQ(printed, logFileLines());
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST_F(HeadlessRun, UnreachableMailboxExitsOneAfterTheOthersAreProcessed)
{
    FakeMailServer server(EmptyMailbox());
    // The first responder's port has no listener, so its connection fails; the second still has to
    // be processed for the run to pass.
    addPop3Responder(2, QStringLiteral("A closed port"), ClosedPort());
    addPop3Responder(3, QStringLiteral("B reachable"), server.port());
    ProgramRun run(processArgs());
    ASSERT_EQ(run.finish(), 1) << run.err.toStdString() << run.out.toStdString();
    const QStringList printed = Lines(run.out, "\n");
    // Exactly one ERR line: the failed mailbox is reported once and does not end the run early, as
    // the "Messages on server 0" check below shows.
    EXPECT_EQ(std::count_if(printed.cbegin(), printed.cend(), [](const QString& l) { return l.startsWith("ERR: "); }), 1)
        << run.out.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("POP3: Messages on server 0")));
    EXPECT_EQ(printed, logFileLines());
}

TEST_F(HeadlessRun, NoDatabaseOrAnUnopenableOneExitsTwoAndCreatesNothing)
{
    QTemporaryDir empty;
    {
        // The inner scope ends this run before the broken folder is set up, so the name run can be
        // reused.
        ProgramRun run({QStringLiteral("--process"), QStringLiteral("--folder"), empty.path()});
        EXPECT_EQ(run.finish(), 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains("There is no database at")) << run.err.toStdString();
        // Nothing may be created in a folder without a database: no log folder, no database, no
        // settings.
        EXPECT_TRUE(QDir(empty.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
    QTemporaryDir broken;
    QDir().mkpath(broken.path() + QStringLiteral("/data"));
    QFile junk(broken.path() + QStringLiteral("/data/fibemail.fdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' under the database's file name: a file that exists but is no database.
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    ProgramRun run({QStringLiteral("--process"), QStringLiteral("--folder"), broken.path()});
    EXPECT_EQ(run.finish(), 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("could not be opened")) << run.err.toStdString();
    // An unopenable database stops the run before any log folder is made.
    EXPECT_FALSE(QDir(broken.path() + QStringLiteral("/Logs")).exists());
}

// A tool in the engine's default mode holds the file alone: the pass cannot
// open it and says why.
TEST_F(HeadlessRun, DatabaseHeldAloneByAnotherProgramExitsTwo)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb is not installed";
    // The fixture's own connection is closed first, so the only other holder of the file is the
    // tool started below.
    db.dm().dbFBAuto.close();
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without FIREBIRD taken from this test process, the tool runs in the engine's default mode,
    // as the comment above describes.
    env.remove(QStringLiteral("FIREBIRD"));
    holder.setProcessEnvironment(env);
    holder.start(isql, {db.dm().DatabasePath()});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("SELECT COUNT(*) FROM TBLSETUP;\n");
    // Waiting for the query's answer makes sure the tool has the file open before the pass starts;
    // otherwise the pass could win the race.
    ASSERT_TRUE(holder.waitForReadyRead(20000));

    ProgramRun run(processArgs());
    EXPECT_EQ(run.finish(), 2);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("another program holds it for itself")) << run.err.toStdString();
    // QUIT, then closing its input, lets the tool end by itself; the 10 s wait is best effort.
    holder.write("QUIT;\n");
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
}

TEST_F(HeadlessRun, TwoPassesAtOnceOnlyOneReadsTheMailbox)
{
    // The mailbox keeps whichever pass reaches it waiting, so that both
    // passes are surely running at the same time.
    auto server = std::make_unique<FakeMailServer>(QList<FakeStep>{Send("", Then::Stall)});
    addPop3Responder(2, QStringLiteral("News"), server->port());
    // Both passes are started before either is waited on, so they run together on the same
    // database.
    ProgramRun first(processArgs());
    ProgramRun second(processArgs());
    // The one that did not get the lock ends by itself, the other waits at
    // the mailbox.
    QProcess* ended = nullptr;
    // Each round waits 25 ms on each of the two processes, so waited grows by 50 per round and the
    // loop ends within about kRunMs.
    for (int waited = 0; !ended && waited < kRunMs; waited += 50) {
        for (ProgramRun* run : {&first, &second})
            if (!ended && run->process.waitForFinished(25))
                ended = &run->process;
    }
    ASSERT_NE(ended, nullptr);
    ProgramRun& skipped = ended == &first.process ? first : second;
    ProgramRun& holder = ended == &first.process ? second : first;
    // The process already ended in the loop, so finish() only reads its output.
    ASSERT_EQ(skipped.finish(), 0) << skipped.err.toStdString();
    // The skipped pass prints the lock line, a line holding one space and the finish line, and
    // exits 0.
    EXPECT_EQ(Lines(skipped.out, "\n"),
              (QStringList{kAlreadyRunning, QStringLiteral(" "), QStringLiteral("FINISH: Operation Completed")}));
    // The holder reaches the mailbox in its own time.
    for (int waited = 0; server->connections() == 0 && waited < kRunMs; waited += 50)
        QThread::msleep(50);
    // One connection in all: the skipped pass never reached the mailbox.
    EXPECT_EQ(server->connections(), 1);
    EXPECT_EQ(holder.process.state(), QProcess::Running);

    // SIGTERM (a stopped timer unit) stops the waiting pass as Abort does:
    // its lines end as usual and it says that it did not finish.
    holder.process.terminate();
    // Exit code 1 marks a pass stopped before its end, unlike the 0 of the skipped pass.
    EXPECT_EQ(holder.finish(), 1) << holder.err.toStdString();
    const QStringList printed = Lines(holder.out, "\n");
    EXPECT_FALSE(printed.contains(kAlreadyRunning));
    EXPECT_TRUE(printed.contains(QStringLiteral("POP3: Setting POP3 connection details")));
    EXPECT_EQ(printed.value(printed.size() - 1), QStringLiteral("FINISH: Operation Completed"));
    EXPECT_TRUE(holder.err.contains("stopped before its end")) << holder.err.toStdString();
}

TEST(HeadlessCommandLine, HelpAndVersionNeedNoDisplay)
{
    {
        ProgramRun run({QStringLiteral("--version")});
        ASSERT_EQ(run.finish(), 0);
        EXPECT_TRUE(run.out.startsWith("Mox Auto Responder ")) << run.out.toStdString();
        // After trimming, the version line must end in four dot-separated numbers.
        EXPECT_TRUE(QString::fromUtf8(run.out).trimmed().contains(QRegularExpression(QStringLiteral("\\d+\\.\\d+\\.\\d+\\.\\d+$"))));
    }
    // The earlier run's scope has ended, so this run can take the same name.
    ProgramRun run({QStringLiteral("--help")});
    ASSERT_EQ(run.finish(), 0);
    for (const char* option : {"--process", "--folder <DIR>", "--help", "--version"})
        EXPECT_TRUE(run.out.contains(option)) << option;
}

} // namespace
