// The pass log: line format, markup kept apart from mail text, the log file,
// and the run over no auto-responders and with an abort.
#include "PassLogFile.h"
#include "PassTestSupport.h"
#include "ProcessingPass.h"

#include "FakeMailServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace mox;
using namespace mox::test;

TEST(PassLog, StatusLineKeepsOwnMarkupAndEscapesMailTextForTheView)
{
    // LogText from a literal is markup and is kept as is in both forms; LogText::Text is mail
    // text, kept raw in text and HTML-escaped in html, so a subject cannot add markup to the view.
    // Each line is prefixed with its tag and ": ".
    const LogLine subject = StatusLine(QStringLiteral("POP3"), LogText("<b>Subject: ")
                                                                  + LogText::Text(QStringLiteral("<i>Sale</i> & \"more\""))
                                                                  + LogText("</b>"));
    EXPECT_EQ(subject.text, QStringLiteral("POP3: <b>Subject: <i>Sale</i> & \"more\"</b>"));
    EXPECT_EQ(subject.html, QStringLiteral("POP3: <b>Subject: &lt;i&gt;Sale&lt;/i&gt; &amp; &quot;more&quot;</b>"));

    const LogLine count = StatusLine(QStringLiteral("POP3"), LogText("Messages on server 3"));
    EXPECT_EQ(count.text, QStringLiteral("POP3: Messages on server 3"));

    // An empty body, spaces only, or mail text of spaces and a tab all give a line of a single
    // space in both forms, without the tag.
    for (const LogText& blank : {LogText(), LogText("   "), LogText::Text(QStringLiteral(" \t "))}) {
        const LogLine line = StatusLine(QStringLiteral("AR"), blank);
        EXPECT_EQ(line.text, QStringLiteral(" "));
        EXPECT_EQ(line.html, QStringLiteral(" "));
    }
}

TEST(PassLog, ControlCharactersFromMailAreWrittenAsVisibleEscapes)
{
    struct Case {
        const char* subject;
        const char* fileLine;
    } const cases[] = {
        {"Hi\r\nERR: forged line", "POP3: <b>Subject: Hi\\r\\nERR: forged line</b>"},
        {"bare\nLF and bare\rCR", "POP3: <b>Subject: bare\\nLF and bare\\rCR</b>"},
        {"bell\x07 escape\x1b[31m del\x7f", "POP3: <b>Subject: bell\\x07 escape\\x1b[31m del\\x7f</b>"},
        {"next line\xc2\x85 and separator\xe2\x80\xa8!", "POP3: <b>Subject: next line\\x85 and separator\\u2028!</b>"},
        {"tab\tstays, \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 too", "POP3: <b>Subject: tab\tstays, \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 too</b>"},
    };
    QTemporaryDir folder;
    // A fixed time gives a fixed file name, so each case rewrites the same file and reading it
    // back shows only that case's line.
    const QDateTime when(QDate(2026, 6, 10), QTime(7, 5, 9));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        const LogLine line = StatusLine(QStringLiteral("POP3"), LogText("<b>Subject: ")
                                                                    + LogText::Text(QString::fromUtf8(c.subject))
                                                                    + LogText("</b>"));
        EXPECT_EQ(line.text, QString::fromUtf8(c.fileLine));
        // The html form holds no raw CR or LF either.
        EXPECT_FALSE(line.html.contains(QLatin1Char('\n')) || line.html.contains(QLatin1Char('\r')));
        QFile file(WritePassLog(folder.path(), {line}, when));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file holds the text form of the line followed by CRLF.
        EXPECT_EQ(file.readAll(), QByteArray(c.fileLine) + "\r\n");
    }
}

TEST(PassLog, FileHoldsEveryLineWithCrLfAndReplacesAFileOfTheSameSecond)
{
    QTemporaryDir folder;
    const QDateTime when(QDate(2026, 6, 10), QTime(7, 5, 9));
    // The file name is arlog_ followed by year, month, day, hour, minute and second, each
    // zero-padded, inside a Logs folder under the given folder.
    const QString expected = folder.path() + QStringLiteral("/Logs/arlog_20260610070509.txt");
    EXPECT_EQ(PassLogFilePath(folder.path(), when), expected);

    // Only the text half of each LogLine is written; the html halves are left empty. A line with
    // an LF inside is written with a CRLF there.
    const QList<LogLine> first = {{QStringLiteral(" "), {}}, {QStringLiteral("ERR: line one\n-line two"), {}},
                                  {QString::fromUtf8("POP3: <b>Subject: Привет</b>"), {}}};
    // A folder given with a trailing slash gives the same path, with no doubled separator.
    EXPECT_EQ(WritePassLog(folder.path() + QStringLiteral("/"), first, when), expected);
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QString::fromUtf8(" \r\nERR: line one\r\n-line two\r\nPOP3: <b>Subject: Привет</b>\r\n").toUtf8());
    file.close();

    // A second write in the same second replaces the file rather than appending to it.
    WritePassLog(folder.path(), {{QStringLiteral("FINISH: Operation Completed"), {}}}, when);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("FINISH: Operation Completed\r\n"));
}

TEST(PassLog, UnwritableFolderIsReportedNotIgnored)
{
    QTemporaryDir folder;
    // A file named Logs stands where the folder would be created, so the log cannot be written.
    QFile blocker(folder.filePath(QStringLiteral("Logs")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    // WritePassLog throws, while SavePassLog catches the failure and reports it in the result: an
    // empty logFile and an error text.
    EXPECT_THROW(WritePassLog(folder.path(), {{QStringLiteral("x"), {}}}), std::runtime_error);

    PassResult result{{{QStringLiteral("x"), {}}}, {}, {}};
    SavePassLog(folder.path(), result);
    EXPECT_TRUE(result.logFile.isEmpty());
    EXPECT_TRUE(result.logFileError.contains(QStringLiteral("could not be written"))) << result.logFileError.toStdString();
}

class PassRunTest : public PassFixture {
protected:
    // A pass that is asked to abort as soon as it has logged this line.
    PassRun runPassAbortingAt(const QString& abortLine)
    {
        RecordingObserver observer;
        // The observer sees each line as it is logged, together with the pass, and requests the
        // abort when the text matches. abortLine is captured by reference, which holds because
        // runPass returns before this function does.
        observer.onLine = [&abortLine](const LogLine& line, ProcessingPass& pass) {
            if (line.text == abortLine)
                pass.RequestAbort();
        };
        return runPass(&observer);
    }
};

TEST_F(PassRunTest, NoAutoRespondersGivesTheBlankAndFinishLinesAndTheFile)
{
    // With no auto-responders the pass logs only the blank and finish lines and writes them to
    // Logs under the program folder.
    const PassRun run = runPass();
    EXPECT_EQ(run.lines, (QStringList{QStringLiteral(" "), QStringLiteral("FINISH: Operation Completed")}));
    ASSERT_FALSE(run.result.logFile.isEmpty()) << run.result.logFileError.toStdString();
    EXPECT_TRUE(run.result.logFile.startsWith(db.programFolder() + QStringLiteral("Logs/arlog_")));
    QFile file(run.result.logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(" \r\nFINISH: Operation Completed\r\n"));
}

TEST_F(PassRunTest, AbortDuringTheSecondMailboxStopsItWithoutQuitAndSkipsTheRest)
{
    using Then = FakeStep::Then;
    // Each server plays an empty mailbox that answers QUIT and closes; the same script stands for
    // the SMTP port, which the pass never reaches.
    auto emptyMailbox = [] {
        return QList<FakeStep>{Send("+OK ready\r\n"), On("CAPA", "+OK\r\nUSER\r\nTOP\r\n.\r\n"), On("USER", "+OK\r\n"),
                               On("PASS", "+OK\r\n"), On("STAT", "+OK 0 0\r\n"), On("QUIT", "+OK\r\n", Then::Close)};
    };
    createListTable(QStringLiteral("EMLNEWS"));
    FakeMailServer first(emptyMailbox()), second(emptyMailbox()), third(emptyMailbox());
    const char* titles[] = {"Alpha", "Beta", "Gamma"};
    FakeMailServer* servers[] = {&first, &second, &third};
    for (int i = 0; i < 3; ++i) {
        ResponderSetup setup;
        // IDs 10, 11 and 12 give the three responders Alpha, Beta and Gamma in that order.
        setup.id = 10 + i;
        setup.title = QString::fromLatin1(titles[i]);
        setup.useFakePop3(servers[i]->port());
        setup.useFakeSmtp(servers[i]->port()); // never reached
        addResponder(setup);
    }

    // The abort is requested when Beta's header is logged: Alpha has finished with one "Messages
    // on server 0", Beta is stopped with one ERR Aborted line, Gamma never starts, no follow-ups
    // run, and the log still ends with the blank and finish lines and is saved.
    const PassRun run = runPassAbortingAt(QStringLiteral("AR: Auto responder <b>Beta</b>"));
    SCOPED_TRACE(run.joined().toStdString());

    EXPECT_EQ(run.countStartingWith(QStringLiteral("POP3: Messages on server 0")), 1);
    EXPECT_EQ(run.countStartingWith(QStringLiteral("ERR: Aborted")), 1);
    EXPECT_FALSE(run.has(QStringLiteral("AR: Auto responder <b>Gamma</b>")));
    EXPECT_EQ(run.countStartingWith(QStringLiteral("AR: Processing Follow-ups")), 0);
    EXPECT_EQ(run.lines.mid(run.lines.size() - 2), (QStringList{QStringLiteral(" "), QStringLiteral("FINISH: Operation Completed")}));
    EXPECT_FALSE(run.result.logFile.isEmpty());
    // Alpha's server ran its script through QUIT; Beta's got no QUIT and Gamma's no connection.
    EXPECT_TRUE(first.waitUntilDone(5000));
    EXPECT_FALSE(second.received().contains("QUIT"));
    EXPECT_EQ(third.connections(), 0);
}

TEST_F(PassRunTest, AbortStopsACommandThatWaitsAndTheMailboxIsLeftAsAfterALostConnection)
{
    // This test sets up its own fakes, since this fixture has none.
    FakeMailClients fakes;
    mailClients = &fakes;
    createListTable(QStringLiteral("EMLNEWS"));
    for (const qint64 id : {2, 3}) {
        ResponderSetup setup;
        setup.id = id;
        setup.title = id == 2 ? QStringLiteral("Alpha") : QStringLiteral("Beta");
        // Alpha uses fake port 1002 and Beta 1003.
        setup.useFakeClients(static_cast<int>(1000 + id));
        addResponder(setup);
    }
    FakeMailbox& mailbox = fakes.mailbox(1002);
    for (const char* from : {"ann@rig.test", "bob@rig.test"})
        mailbox.messages.append(PersonalMessage(QString::fromLatin1(from), QStringLiteral("responder@rig.test"),
                                                QStringLiteral("subscribe %1").arg(QString::fromLatin1(from)), QString()));
    // A copy to show at the end that the mailbox is left exactly as delivered.
    const QList<QByteArray> delivered = mailbox.messages;
    // The test expects the wait on the second request to be ended by the abort that its subject
    // line sets off.
    mailbox.stallAt = 2;
    // Registers Beta's mailbox so its session count can be checked as zero.
    fakes.mailbox(1003);

    const PassRun run = runPassAbortingAt(QStringLiteral("POP3: <b>Subject: subscribe bob@rig.test</b>"));
    SCOPED_TRACE(run.joined().toStdString());

    // The abort is the only ERR line of the pass.
    EXPECT_EQ(run.countStartingWith(QStringLiteral("ERR: ")), 1);
    EXPECT_EQ(run.countStartingWith(QStringLiteral("ERR: Aborted")), 1);
    // What was done before the abort is committed; the deletions wait for a
    // QUIT that never came, so both requests are read again next time.
    EXPECT_EQ(rows(QStringLiteral("SELECT EMAIL FROM EMLNEWS")).size(), 1);
    // No QUIT was sent and both requests are still in the mailbox, as after a lost connection.
    EXPECT_EQ(mailbox.quits, 0);
    EXPECT_EQ(mailbox.messages, delivered);
    // Beta never starts and no follow-ups run.
    EXPECT_FALSE(run.has(QStringLiteral("AR: Auto responder <b>Beta</b>")));
    EXPECT_EQ(fakes.mailbox(1003).sessions, 0);
    EXPECT_EQ(run.countStartingWith(QStringLiteral("AR: Processing Follow-ups")), 0);
}
