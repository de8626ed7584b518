// The pass window over the engine: the run on first paint, AutoClose, the
// button, the auto-responder states, the log view's markup and line sizes,
// the list following a burst of lines without laying the log out again for
// each, and a click handled while a mail server keeps the pass waiting or
// while lines pour in.
#include "EventWait.h"
#include "FakeMailServer.h"
#include "PassTestSupport.h"
#include "ProgramFolder.h"
#include "PassLock.h"
#include "ufrmProcessAR.h"
#include "LogLineDelegate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QLabel>
#include <QListView>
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

QStringList logTexts(const TfrmProcessAR& window)
{
    const QAbstractItemModel* log = window.ProgStatus->model();
    QStringList texts;
    for (int i = 0; i < log->rowCount(); ++i)
        texts << log->index(i, 0).data().toString();
    return texts;
}

bool passOver(const TfrmProcessAR& window)
{
    return !window.running() && window.btnClose->text() == QLatin1String("&Close");
}

LogText SentTo(int n)
{
    return LogText("Email sent to ") + LogText::Text(QStringLiteral("person%1@rig.test").arg(n));
}

// The mailboxes of two auto-responders: the first one's server never
// answers STAT, so a pass waits there until it is aborted; the second one's
// shows whether the pass went on.
struct StalledFirstMailbox {
    FakeMailServer slow{Mailbox({On("STAT", "", Then::Stall)})};
    FakeMailServer second{Mailbox({On("STAT", "+OK 0 0\r\n"), On("QUIT", "+OK\r\n", Then::Close)})};
};

// Counts how often the first line's size is asked for: once per layout of
// the whole log.
class LayoutCountingDelegate : public LogLineDelegate {
public:
    using LogLineDelegate::LogLineDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.row() == 0)
            ++layouts;
        return LogLineDelegate::sizeHint(option, index);
    }
    mutable int layouts = 0;
};

class ProcessWindow : public PassFixture {
protected:
    void SetUp() override
    {
        SetProgramFolder(db.programFolder());
        // The pass checks an auto-responder's list before it reaches its
        // mailbox.
        createListTable(QStringLiteral("EMLNEWS"));
    }

    // "First" on the stalled mailbox, then "Second" on the other one.
    void addResponders(const StalledFirstMailbox& servers)
    {
        addFakePop3Responder(2, QStringLiteral("First"), servers.slow.port());
        addFakePop3Responder(3, QStringLiteral("Second"), servers.second.port());
    }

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

    // Shown, with its start-up pass (over no auto-responders) finished;
    // lines added now go through the pass as a pass writes them.
    static void showAfterStartUpPass(TfrmProcessAR& window)
    {
        window.show();
        ASSERT_TRUE(WaitUntil([&] { return passOver(window); }));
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

// Another process's pass holds the database: the window's pass says so and
// reads no mailbox.
TEST_F(ProcessWindow, PassWhileAnotherRunsSaysSoInsteadOfRunning)
{
    FakeMailServer mailbox(Mailbox({On("STAT", "+OK 0 0\r\n"), On("QUIT", "+OK\r\n", Then::Close)}));
    addFakePop3Responder(2, QStringLiteral("First"), mailbox.port());
    Database other;
    other.open(db.dm().DatabasePath());
    PassLock running(other);
    ASSERT_TRUE(running.tryAcquire());

    TfrmProcessAR window(nullptr, quick());
    window.AutoClose = true;
    EXPECT_EQ(execWindow(window), QDialog::Accepted);
    EXPECT_EQ(logTexts(window),
              (QStringList{QStringLiteral("PASS: A processing pass is already running on this database."),
                           QStringLiteral(" "), QStringLiteral("FINISH: Operation Completed")}));
    EXPECT_EQ(mailbox.connections(), 0);
}

TEST_F(ProcessWindow, ManualPassShowsStatesAndMailTextEscapedThenWaitsForClose)
{
    FakeMailServer mailbox(Mailbox({On("STAT", "+OK 1 120\r\n"),
                                    On("LIST 1", "+OK 1 120\r\n"),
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
    EXPECT_EQ(window.ProgStatus->model()->index(subject, 0).data(LogLineDelegate::HtmlRole).toString(),
              QStringLiteral("POP3: <b>Subject: &lt;i&gt;Sale&lt;/i&gt; &amp; more</b>"));
    EXPECT_EQ(window.ProgStatus->currentIndex().row(), texts.size() - 1);
    QFile file(window.logFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("POP3: <b>Subject: <i>Sale</i> & more</b>\r\n"));
}

TEST_F(ProcessWindow, AbortClickIsHandledWhileAServerKeepsThePassWaiting)
{
    StalledFirstMailbox servers;
    addResponders(servers);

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
    EXPECT_EQ(servers.second.connections(), 0);
}

TEST_F(ProcessWindow, LinesKeepTheirMarkupEscapingAndHeight)
{
    TfrmProcessAR window(nullptr, quick());
    showAfterStartUpPass(window);
    const int before = window.ProgStatus->model()->rowCount();
    struct Case {
        QString label;
        LogText text;
        QString shown;
        QString html;
    };
    const QList<Case> cases{
        {"AR", LogText("Auto responder <b>") + LogText::Text("Shop") + LogText("</b>"), "AR: Auto responder <b>Shop</b>",
         "AR: Auto responder <b>Shop</b>"},
        {"POP3", LogText("<b>Subject: ") + LogText::Text("<b>Shop</b> & more") + LogText("</b>"),
         "POP3: <b>Subject: <b>Shop</b> & more</b>", "POP3: <b>Subject: &lt;b&gt;Shop&lt;/b&gt; &amp; more</b>"},
        // A line break from a server stays visible as an escape; one of the
        // pass's own texts may still span lines.
        {"ERR", LogText::Markup("550 refused\nby policy"), "ERR: 550 refused\nby policy", "ERR: 550 refused\nby policy"},
        // The same visible text, without markup and with markup that adds nothing.
        {"SMTP", LogText::Text("Email sent to tom@rig.test"), "SMTP: Email sent to tom@rig.test",
         "SMTP: Email sent to tom@rig.test"},
        {"SMTP", LogText("<b></b>") + LogText::Text("Email sent to tom@rig.test"), "SMTP: <b></b>Email sent to tom@rig.test",
         "SMTP: <b></b>Email sent to tom@rig.test"},
        {"ERR", LogText::Text("550 refused\nby policy"), "ERR: 550 refused\\nby policy", "ERR: 550 refused\\nby policy"},
    };
    for (const Case& c : cases)
        window.AddStatus(c.label, c.text);
    ASSERT_TRUE(WaitUntil([&] { return window.ProgStatus->model()->rowCount() == before + cases.size(); }));

    const QAbstractItemModel* log = window.ProgStatus->model();
    for (int i = 0; i < cases.size(); ++i) {
        const QModelIndex index = log->index(before + i, 0);
        EXPECT_EQ(index.data().toString(), cases[i].shown);
        EXPECT_EQ(index.data(LogLineDelegate::HtmlRole).toString(), cases[i].html);
    }
    const auto size = [&](int i) { return window.ProgStatus->sizeHintForIndex(log->index(before + i, 0)); };
    // Own bold tags are drawn as bold, the mail's are shown as text.
    EXPECT_GT(size(1).width(), size(0).width() + 50);
    // A multi-line error text gets the room of its lines.
    EXPECT_GE(size(2).height(), 2 * size(0).height() - 4);
    EXPECT_GE(window.ProgStatus->visualRect(log->index(before + 2, 0)).height(), size(2).height());
    // A line without markup measures as it is drawn.
    EXPECT_NEAR(size(3).width(), size(4).width(), 2);
    EXPECT_EQ(size(3).height(), size(4).height());
    EXPECT_EQ(size(3).height(), size(0).height());
}

TEST_F(ProcessWindow, ListFollowsTheLastLineOfABurstOnceLinesAreShown)
{
    TfrmProcessAR window(nullptr, quick());
    showAfterStartUpPass(window);
    const int before = window.ProgStatus->model()->rowCount();
    constexpr int Burst = 3000;
    for (int n = 0; n < Burst; ++n)
        window.AddStatus(QStringLiteral("SMTP"), SentTo(n));

    const QAbstractItemModel* log = window.ProgStatus->model();
    ASSERT_TRUE(WaitUntil([&] { return window.ProgStatus->currentIndex().row() == before + Burst - 1; }))
        << "current row " << window.ProgStatus->currentIndex().row() << " of " << log->rowCount();
    EXPECT_EQ(log->rowCount(), before + Burst);
    EXPECT_EQ(window.ProgStatus->currentIndex().data().toString(), QStringLiteral("SMTP: Email sent to person2999@rig.test"));
    const QRect last = window.ProgStatus->visualRect(window.ProgStatus->currentIndex());
    EXPECT_TRUE(window.ProgStatus->viewport()->rect().contains(last)) << "last line at y " << last.y();
    EXPECT_EQ(window.ProgStatus->verticalScrollBar()->value(), window.ProgStatus->verticalScrollBar()->maximum());
}

TEST_F(ProcessWindow, AddingLinesDoesNotLayOutTheLogAgainForEachLine)
{
    LayoutCountingDelegate counting;
    TfrmProcessAR window(nullptr, quick());
    window.ProgStatus->setItemDelegate(&counting);
    showAfterStartUpPass(window);
    counting.layouts = 0;
    constexpr int Lines = 500;
    for (int n = 0; n < Lines; ++n)
        window.AddStatus(QStringLiteral("SMTP"), SentTo(n));
    ASSERT_TRUE(WaitUntil([&] { return window.ProgStatus->currentIndex().row() == window.ProgStatus->model()->rowCount() - 1; }));
    // Shown a few times a second, not after every line.
    EXPECT_LT(counting.layouts, Lines / 10);
}

TEST_F(ProcessWindow, AbortClickDuringALongRunOfLinesIsSeen)
{
    StalledFirstMailbox servers;
    addResponders(servers);

    TfrmProcessAR window(nullptr, quick());
    // While the pass waits for the first server, lines pour in; the click
    // comes in the middle of them.
    bool burstStarted = false;
    bool inBurst = false;
    bool clicked = false;
    bool clickedInBurst = false;
    int linesAfterClick = 0;
    QTimer burst;
    QObject::connect(&burst, &QTimer::timeout, [&] {
        if (burstStarted || !window.running())
            return;
        burstStarted = true;
        inBurst = true;
        QTimer::singleShot(100, [&] {
            clicked = true;
            clickedInBurst = inBurst;
            window.btnClose->click();
        });
        for (int n = 0; n < 200000 && linesAfterClick < 10; ++n) {
            window.AddStatus(QStringLiteral("SMTP"), SentTo(n));
            if (clicked)
                ++linesAfterClick;
        }
        inBurst = false;
    });
    burst.start(20);
    const int result = execWindow(window, [&] { window.btnClose->click(); });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(clickedInBurst);
    const QStringList texts = logTexts(window);
    EXPECT_FALSE(texts.contains(QStringLiteral("AR: Auto responder <b>Second</b>")));
    EXPECT_EQ(texts.last(), QStringLiteral("FINISH: Operation Completed"));
    EXPECT_EQ(servers.second.connections(), 0);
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
    const QStringList texts = logTexts(window);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts.at(0), QStringLiteral("ERR: Database is not connected"));
    EXPECT_EQ(texts.at(2), QStringLiteral("FINISH: Operation Completed"));
    EXPECT_TRUE(QFile::exists(window.logFile()));
}
