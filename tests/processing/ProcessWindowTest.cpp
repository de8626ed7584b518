// The pass window over the engine: the run on first paint, AutoClose, the
// button, the auto-responder states, the log view's markup, and a click
// handled while a mail server keeps the pass waiting.
#include "FakeMailServer.h"
#include "PassTestSupport.h"
#include "ProgramFolder.h"
#include "ufrmProcessAR.h"
#include "LogLineDelegate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace mox;
using namespace mox::test;

namespace {

using Then = FakeStep::Then;

QList<FakeStep> Mailbox(const QList<FakeStep>& afterLogin)
{
    QList<FakeStep> script{Send("+OK ready\r\n"), On("CAPA", "+OK\r\nUSER\r\nTOP\r\n.\r\n"), On("USER", "+OK\r\n"),
                           On("PASS", "+OK\r\n")};
    return script + afterLogin;
}

class ProcessWindow : public PassFixture {
protected:
    void SetUp() override { SetProgramFolder(db.programFolder()); }

    static ProcessingOptions quick()
    {
        ProcessingOptions options;
        options.pause = std::chrono::milliseconds(0);
        options.timeouts = {std::chrono::milliseconds(1500), std::chrono::milliseconds(1500)};
        return options;
    }

    // Runs the window modally; whenever the pass is over, `finished` looks
    // at the window (and may close it). Fails after a generous time.
    int execWindow(TfrmProcessAR& window, const std::function<void()>& finished = {})
    {
        QTimer poll;
        bool seen = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!seen && !window.running() && window.btnClose->text() == QLatin1String("&Close")) {
                seen = true;
                if (finished)
                    finished();
            }
        });
        poll.start(20);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            ADD_FAILURE() << "the window did not close";
            window.done(-1);
        });
        watchdog.start(20000);
        return window.exec();
    }

    static QStringList logTexts(const TfrmProcessAR& window)
    {
        QStringList texts;
        for (int i = 0; i < window.ProgStatus->count(); ++i)
            texts << window.ProgStatus->item(i)->text();
        return texts;
    }
};

} // namespace

TEST_F(ProcessWindow, TimerPassRunsOnFirstPaintAndClosesByItself)
{
    TfrmProcessAR window(nullptr, quick());
    window.AutoClose = true;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Check emails and process auto-responders"));
    EXPECT_EQ(window.btnClose->text(), QStringLiteral("&Abort"));

    EXPECT_EQ(execWindow(window), QDialog::Accepted);
    EXPECT_EQ(logTexts(window), (QStringList{QStringLiteral(" "), QStringLiteral("FINISH: Operation Completed")}));
    EXPECT_EQ(window.btnClose->text(), QStringLiteral("&Close"));
    ASSERT_FALSE(window.logFile().isEmpty());
    EXPECT_TRUE(window.logFile().startsWith(db.programFolder() + QStringLiteral("Logs/arlog_")));
    EXPECT_TRUE(QFile::exists(window.logFile()));
}

TEST_F(ProcessWindow, ManualPassShowsStatesAndMailTextEscapedThenWaitsForClose)
{
    FakeMailServer mailbox(Mailbox({On("STAT", "+OK 1 120\r\n"),
                                    On("TOP 1 0", "+OK\r\nFrom: x@rig.test\r\nSubject: <i>Sale</i> & more\r\n\r\n.\r\n"),
                                    On("QUIT", "+OK\r\n", Then::Close)}));
    ResponderSetup shop;
    shop.id = 7;
    shop.title = QStringLiteral("Shop");
    shop.useFakePop3(mailbox.port());
    addResponder(shop);
    ResponderSetup idle;
    idle.id = 8;
    idle.title = QStringLiteral("aardvark"); // the list is sorted by title, letter case aside
    addResponder(idle);

    TfrmProcessAR window(nullptr, quick());
    ASSERT_EQ(window.cxResponder->topLevelItemCount(), 2);
    EXPECT_EQ(window.cxResponder->topLevelItem(0)->text(0), QStringLiteral("aardvark"));
    EXPECT_EQ(window.cxResponder->topLevelItem(1)->text(1), QStringLiteral("7"));
    EXPECT_EQ(window.cxResponder->topLevelItem(1)->data(0, TfrmProcessAR::StateRole).toInt(),
              static_cast<int>(AutoResponderState::Waiting));

    bool openAfterThePass = false;
    const int result = execWindow(window, [&] {
        // A manual pass keeps the window open until the button is clicked.
        QTimer::singleShot(200, [&] {
            openAfterThePass = window.isVisible();
            window.btnClose->click();
        });
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(openAfterThePass);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(window.cxResponder->topLevelItem(i)->data(0, TfrmProcessAR::StateRole).toInt(),
                  static_cast<int>(AutoResponderState::Done));
    EXPECT_EQ(window.lblTitle->text(), QStringLiteral("Shop"));

    const QStringList texts = logTexts(window);
    const int subject = texts.indexOf(QStringLiteral("POP3: <b>Subject: <i>Sale</i> & more</b>"));
    ASSERT_GE(subject, 0) << texts.join('\n').toStdString();
    EXPECT_EQ(window.ProgStatus->item(subject)->data(LogLineDelegate::HtmlRole).toString(),
              QStringLiteral("POP3: <b>Subject: &lt;i&gt;Sale&lt;/i&gt; &amp; more</b>"));
    EXPECT_EQ(window.ProgStatus->currentRow(), window.ProgStatus->count() - 1);
    QFile file(window.logFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("POP3: <b>Subject: <i>Sale</i> & more</b>\r\n"));
}

TEST_F(ProcessWindow, AbortClickIsHandledWhileAServerKeepsThePassWaiting)
{
    FakeMailServer slow(Mailbox({On("STAT", "", Then::Stall)}));
    FakeMailServer second(Mailbox({On("STAT", "+OK 0 0\r\n"), On("QUIT", "+OK\r\n", Then::Close)}));
    ResponderSetup first;
    first.id = 2;
    first.title = QStringLiteral("First");
    first.useFakePop3(slow.port());
    addResponder(first);
    ResponderSetup next = first;
    next.id = 3;
    next.title = QStringLiteral("Second");
    next.useFakePop3(second.port());
    addResponder(next);

    TfrmProcessAR window(nullptr, quick());
    bool clickedWhileRunning = false;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (window.running() && !clickedWhileRunning) {
            clickedWhileRunning = true;
            window.btnClose->click();
            // Escape does not close a running pass either.
            window.reject();
        }
    });
    clicker.start(300);
    const int result = execWindow(window, [&] {
        EXPECT_TRUE(window.isVisible());
        window.btnClose->click();
    });
    EXPECT_TRUE(clickedWhileRunning);
    EXPECT_EQ(result, QDialog::Accepted);
    const QStringList texts = logTexts(window);
    EXPECT_TRUE(texts.contains(QStringLiteral("AR: Auto responder <b>First</b>"))) << texts.join('\n').toStdString();
    EXPECT_EQ(texts.filter(QStringLiteral("ERR: ")).size(), 1);
    EXPECT_FALSE(texts.contains(QStringLiteral("AR: Auto responder <b>Second</b>")));
    EXPECT_EQ(texts.last(), QStringLiteral("FINISH: Operation Completed"));
    EXPECT_EQ(second.connections(), 0);
}

TEST(ProcessWindowWithoutDatabase, RunReportsWhyAndStillWritesTheLog)
{
    QTemporaryDir folder;
    SetProgramFolder(folder.path());
    ProcessingOptions options;
    options.pause = std::chrono::milliseconds(0);
    TfrmProcessAR window(nullptr, options);
    window.AutoClose = true;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { window.done(-1); });
    watchdog.start(20000);
    EXPECT_EQ(window.exec(), QDialog::Accepted);
    ASSERT_EQ(window.ProgStatus->count(), 3);
    EXPECT_EQ(window.ProgStatus->item(0)->text(), QStringLiteral("ERR: Database is not connected"));
    EXPECT_EQ(window.ProgStatus->item(2)->text(), QStringLiteral("FINISH: Operation Completed"));
    EXPECT_TRUE(QFile::exists(window.logFile()));
}
