// The main window's desktop conventions: its keyboard shortcuts, its size
// and position kept between starts, starting hidden, "Start at login" and
// the tray's report of a pass run while the window is hidden.
#include "MenuFixture.h"

#include "AboutBox.h"
#include "Autostart.h"
#include "DesktopSettings.h"
#include "PassCounts.h"
#include "ufrmProcessAR.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWindow>

namespace mox::test {
namespace {

// Fixture for the main window's desktop behaviour. Each test starts the program itself, because
// some must write autorespond.ini first or restart the program within one test.
class DesktopConventions : public MenuFixture {
protected:
    // Settings file inside folder(). The placement, tray and start-at-login tests below read and
    // write it around each start and exit.
    QString iniPath() const { return folder() + "autorespond.ini"; }
    QAction* action(const char* name) const { return menu->named<QAction>(name); }
    // Available geometry of the primary screen. Frames below are built relative to it, so the
    // tests hold on any display size.
    static QRect workArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    void startAndShow()
    {
        ASSERT_TRUE(startProgram());
        showAndWaitForStart();
    }
    // Key clicks reach only the active window, so shortcuts are pressed after activation is
    // confirmed. A failed assertion ends this helper, not the calling test.
    void activate()
    {
        menu->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(menu.get()));
    }
};

// --- shortcuts ---

TEST_F(DesktopConventions, F1OpensTheAboutBox)
{
    startAndShow();
    activate();
    EXPECT_EQ(action("File_About")->shortcut(), QKeySequence(Qt::Key_F1));
    // The box is closed from the callback, so keyClick can return, and happened() reports whether
    // one appeared at all.
    WhenWindowShows<TAbout> about([](TAbout& box) { box.close(); });
    QTest::keyClick(menu.get(), Qt::Key_F1);
    EXPECT_TRUE(about.happened());
}

TEST_F(DesktopConventions, F5RunsAManualPassWhoseWindowStaysOpen)
{
    startAndShow();
    activate();
    bool stayedOpen = false;
    // A finished manual pass keeps its window. The 200 ms wait gives a pass that closes itself
    // time to do so, so a window still visible shows that F5 started a manual pass.
    WhenWindowShows<TfrmProcessAR> pass([&](TfrmProcessAR& window) {
        ASSERT_TRUE(WaitUntil([&] { return !window.logFile().isEmpty() && !window.running(); }));
        WaitUntil([] { return false; }, 200);
        stayedOpen = window.isVisible();
        window.close();
    });
    QTest::keyClick(menu.get(), Qt::Key_F5);
    EXPECT_TRUE(pass.happened());
    EXPECT_TRUE(stayedOpen) << "F5 ran a timer pass, not a manual one";
    // After its window is closed, the check timer is armed again.
    EXPECT_TRUE(menu->checkTimerActive());
}

TEST_F(DesktopConventions, CtrlQExitsAsExitDoes)
{
    startAndShow();
    activate();
    bool closed = false;
    // windowClosed must fire during keyClick, because closed is checked right after it with no
    // waiting.
    QObject::connect(menu.get(), &TfrmMenu::windowClosed, [&] { closed = true; });
    QTest::keyClick(menu.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(dm->dbFBAuto.isOpen()) << "the connection is closed before the window, as Exit does";
}

// --- size and position ---

TEST_F(DesktopConventions, NormalFrameIsRestoredAtTheNextStart)
{
    const QRect area = workArea();
    // Half the work area, offset 40,30 from its corner. For example, a 1920x1040 area at 0,0 gives
    // 40,30 960x520, which lies well inside the screen, so restoring must keep it unchanged.
    const QRect frame(area.left() + 40, area.top() + 30, area.width() / 2, area.height() / 2);
    startAndShow();
    menu->showNormal();
    menu->setGeometry(frame);
    // Waits until the window reports the requested frame, so the frame saved at exit is the one
    // asked for.
    ASSERT_TRUE(WaitUntil([&] { return menu->geometry() == frame; }));
    endProgram();

    ASSERT_TRUE(startProgram());
    // The wait for the first paint and the end of the start pass is written out here. This way the
    // geometry is checked only after the start has fully run.
    menu->ShowAtStart();
    ASSERT_TRUE(WaitUntil([&] { return menu->firstPaintDone() && !menu->passRunning(); }));
    EXPECT_FALSE(menu->isMaximized());
    EXPECT_EQ(menu->geometry(), frame);
}

TEST_F(DesktopConventions, MaximisedWindowStartsMaximisedAndKeepsItsNormalFrame)
{
    const QRect area = workArea();
    const QRect frame(area.left() + 20, area.top() + 20, area.width() / 3, area.height() / 3);
    // Written before the first start, so the program opens maximised with a known normal frame
    // behind it.
    ASSERT_TRUE(WriteWindowPlacement(iniPath(), {frame, true}));
    ASSERT_TRUE(startProgram());
    menu->ShowAtStart();
    ASSERT_TRUE(WaitUntil([&] { return menu->firstPaintDone() && !menu->passRunning(); }));
    EXPECT_TRUE(menu->isMaximized());
    endProgram();

    // After exit, the saved normal frame must still be the written one and not the maximised size.
    const std::optional<WindowPlacement> saved = ReadWindowPlacement(iniPath());
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->maximized);
    EXPECT_EQ(saved->normal, frame);
}

TEST_F(DesktopConventions, FrameLeftOnAMonitorThatIsGoneOpensOnTheScreen)
{
    const QRect area = workArea();
    // The first frame lies 2000 px past the right edge of the work area and the second 1000 px
    // above it. Neither title bar could be reached, so the window must open on the screen instead.
    for (const QRect gone : {QRect(area.right() + 2000, area.top() + 10, 400, 300),
                             QRect(area.left() + 10, area.top() - 1000, 400, 300)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(gone.left()).arg(gone.top()).toStdString());
        ASSERT_TRUE(WriteWindowPlacement(iniPath(), {gone, false}));
        ASSERT_TRUE(startProgram());
        menu->ShowAtStart();
        ASSERT_TRUE(WaitUntil([&] { return menu->firstPaintDone() && !menu->passRunning(); }));
        EXPECT_TRUE(area.intersects(menu->geometry()));
        // Only the top-left corner has to land in the work area; the size may be kept.
        EXPECT_TRUE(area.contains(menu->geometry().topLeft()));
        endProgram();
    }
}

// Pure placement rule on two screens side by side, x 0..1919 and 1920..3199. For example, a frame
// at 2000,100 sized 2000x1200 on the second screen is shrunk to 1280 wide and to 900 high, the
// 1000 px of that screen less the 100 px offset.
TEST(WindowPlacementOnScreens, OnlyAFrameWhoseTitleCanBeReachedIsRestored)
{
    const QRect left(0, 0, 1920, 1040);
    const QRect right(1920, 0, 1280, 1000);
    struct Case {
        const char* what;
        QRect saved;
        std::optional<QRect> placed;
    } cases[] = {
        {"inside the first screen", {100, 100, 800, 600}, QRect(100, 100, 800, 600)},
        {"on the second screen", {2000, 50, 800, 600}, QRect(2000, 50, 800, 600)},
        {"across both screens", {1500, 50, 800, 600}, QRect(1500, 50, 800, 600)},
        {"title above every screen", {100, -30, 800, 600}, std::nullopt},
        {"beyond the right edge", {3300, 100, 800, 600}, std::nullopt},
        {"only a sliver showing", {-780, 100, 800, 600}, std::nullopt},
        {"below every screen", {100, 1100, 800, 600}, std::nullopt},
        {"larger than its screen", {2000, 100, 2000, 1200}, QRect(2000, 100, 1280, 900)},
        {"no size", {100, 100, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceOnScreens(c.saved, {left, right}), c.placed);
    }
    // With no screens there is nothing to place on, so nothing is restored.
    EXPECT_EQ(PlaceOnScreens({100, 100, 800, 600}, {}), std::nullopt);
}

TEST(WindowPlacementFile, MissingOrUnreadableKeysGiveNothing)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("autorespond.ini");
    // A file that does not exist yet reads as no placement; a negative left edge survives the
    // round trip.
    EXPECT_FALSE(ReadWindowPlacement(ini));
    ASSERT_TRUE(WriteWindowPlacement(ini, {QRect(-50, 20, 640, 480), false}));
    const std::optional<WindowPlacement> read = ReadWindowPlacement(ini);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->normal, QRect(-50, 20, 640, 480));
    EXPECT_FALSE(read->maximized);
    // Each key in turn gets a non-number. The good placement is then written again, so the next
    // key is tested on its own.
    for (const char* key : {"Window_Width", "Window_Left"}) {
        SCOPED_TRACE(key);
        {
            QSettings settings(ini, QSettings::IniFormat);
            // The inner scope destroys the QSettings, which writes the change to disk before
            // ReadWindowPlacement opens the file.
            settings.setValue(QStringLiteral("System/") + key, "wide");
        }
        EXPECT_FALSE(ReadWindowPlacement(ini));
        ASSERT_TRUE(WriteWindowPlacement(ini, {QRect(-50, 20, 640, 480), false}));
    }
}

// --- starting hidden ---

TEST_F(DesktopConventions, StartMinimizedRunsTheStartWithoutShowingTheWindow)
{
    ASSERT_TRUE(startProgram());
    // The first paint and the start pass must still complete although the window is not shown.
    menu->StartMinimized();
    ASSERT_TRUE(WaitUntil([&] { return menu->firstPaintDone() && !menu->passRunning(); }));
    // Hidden in the tray, or minimised where the desktop has none.
    EXPECT_TRUE(!menu->isVisible() || menu->isMinimized());
    EXPECT_TRUE(menu->checkTimerActive());
    EXPECT_FALSE(menu->passRunning());

    menu->ShowMoxAutoResponder();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(menu->isMinimized());
}

// --- start at login ---

class StartAtLogin : public DesktopConventions {
protected:
    // Points XDG_CONFIG_HOME at a temporary folder so autostart entries land there. Whether and
    // how it was set is kept, so the destructor can restore it; a variable that was unset is unset
    // again rather than left empty.
    StartAtLogin() : savedConfigHome_(qgetenv("XDG_CONFIG_HOME")), hadConfigHome_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    }
    ~StartAtLogin() override
    {
        if (hadConfigHome_)
            qputenv("XDG_CONFIG_HOME", savedConfigHome_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    // Expected location of the entry under the temporary config home; AutostartEntryPath must
    // agree with it.
    QString entryPath() const { return config_.path() + "/autostart/moxautoresponder.desktop"; }
    QString entryText() const
    {
        QFile file(entryPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // First Exec= line of the entry, or empty when the file is missing or has none.
    QString execLine() const
    {
        for (const QString& line : entryText().split('\n'))
            if (line.startsWith("Exec="))
                return line;
        return {};
    }

private:
    QTemporaryDir config_;
    QByteArray savedConfigHome_;
    bool hadConfigHome_;
};

TEST_F(StartAtLogin, EntryIsWrittenWithTheQuotedPathAndRemoved)
{
    EXPECT_EQ(AutostartEntryPath(), entryPath());
    // A path containing a space must appear quoted in Exec, followed by --minimized.
    WriteAutostartEntry("/opt/Mox Apps/moxautoresponder");
    EXPECT_TRUE(AutostartEntryExists());
    EXPECT_EQ(execLine(), "Exec=\"/opt/Mox Apps/moxautoresponder\" --minimized");
    EXPECT_TRUE(entryText().startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entryText().contains("\nType=Application\n"));
    RemoveAutostartEntry();
    EXPECT_FALSE(QFile::exists(entryPath()));
    RemoveAutostartEntry(); // nothing left to remove is not an error
}

TEST(DesktopExecArgument, EveryReservedCharacterReadsBackAsItself)
{
    // As the file holds them: quote-level escapes, then each backslash of
    // the value doubled, and "%" doubled against field codes.
    struct Case {
        const char* path;
        const char* written;
    } cases[] = {
        {"/usr/bin/mox", R"("/usr/bin/mox")"},
        {"/opt/my apps/mox", R"("/opt/my apps/mox")"},
        {"/opt/a\"b/mox", R"("/opt/a\\"b/mox")"},
        {"/opt/$HOME/mox", R"("/opt/\\$HOME/mox")"},
        {"/opt/`id`/mox", R"("/opt/\\`id\\`/mox")"},
        {"/opt/a\\b/mox", R"("/opt/a\\\\b/mox")"},
        {"/opt/100%/mox", R"("/opt/100%%/mox")"},
        {"/opt/it's/mox", R"("/opt/it's/mox")"},
    };
    // Worked case: a double quote becomes \" at quote level, and that backslash is then doubled to
    // \\", while a single quote passes unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DesktopExecArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.written));
    }
    // Line breaks and control characters cannot be carried in the entry and must be refused with
    // AutostartError.
    for (const char* bad : {"/opt/a\nExec=/bin/sh", "/opt/a\rb", "/opt/\x01"})
        EXPECT_THROW(DesktopExecArgument(QString::fromLatin1(bad)), AutostartError);
}

TEST_F(StartAtLogin, SetupPageCheckBoxWritesAndRemovesTheEntryAndShowsItAtStart)
{
    startAndShow();
    QAction* box = action("Setup_StartAtLogin");
    ASSERT_TRUE(box->isCheckable());
    EXPECT_FALSE(box->isChecked());
    box->trigger();
    EXPECT_TRUE(box->isChecked());
    // Exec holds the escaped path of this test program, since it is the running executable.
    EXPECT_EQ(execLine(), "Exec=" + DesktopExecArgument(QCoreApplication::applicationFilePath()) + " --minimized");
    endProgram();

    startAndShow();
    box = action("Setup_StartAtLogin");
    // After the restart, the box state comes from the entry still on disk.
    EXPECT_TRUE(box->isChecked()) << "the box shows the entry on disk";
    box->trigger();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_EQ(errorBoxes(), 0);
}

TEST_F(StartAtLogin, EntryThatCannotBeWrittenIsReportedAndTheBoxStaysClear)
{
    // A file where the autostart folder should be.
    QFile blocker(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/autostart");
    // Opening for writing creates an empty file; closing it at once leaves it in place of the
    // folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    startAndShow();
    QAction* box = action("Setup_StartAtLogin");
    box->trigger();
    // The failed write leaves the box clear and shows exactly one error box.
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(errorBoxes(), 1);
}

// --- tray report of a pass ---

class TrayReport : public DesktopConventions {
protected:
    void SetUp() override
    {
        startAndShow();
        // Replaces the tray balloon with a recorder, so each title and text the window would show
        // can be checked.
        menu->setTrayNotifier([this](const QString& title, const QString& text) { shown.append({title, text}); });
    }
    QList<std::pair<QString, QString>> shown;
};

TEST_F(TrayReport, ShownOnlyWhileTheWindowIsHiddenAndSomethingHappened)
{
    // Counts are new subscribers, removals and bounces. Zero counts are left out, and a count of 1
    // uses the singular: {2,0,1} gives "2 new subscribers, 1 bounce".
    struct Case {
        const char* what;
        std::function<void(TfrmMenu&)> state;
        PassCounts counts;
        const char* text; // nullptr: nothing shown
    } cases[] = {
        {"visible", [](TfrmMenu& m) { m.ShowMoxAutoResponder(); }, {2, 0, 1}, nullptr},
        {"hidden", [](TfrmMenu& m) { m.hide(); }, {2, 0, 1}, "2 new subscribers, 1 bounce"},
        {"hidden, one of each", [](TfrmMenu& m) { m.hide(); }, {1, 1, 1}, "1 new subscriber, 1 removal, 1 bounce"},
        {"hidden, nothing happened", [](TfrmMenu& m) { m.hide(); }, {0, 0, 0}, nullptr},
        {"minimised", [](TfrmMenu& m) { m.showMinimized(); }, {0, 3, 0}, "3 removals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so each case sees only its own notice.
        shown.clear();
        c.state(*menu);
        menu->NotifyPassResult(c.counts);
        if (!c.text) {
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.first().first, "Mox Auto Responder");
        EXPECT_EQ(shown.first().second, c.text);
    }
}

// Turning the option off must be stored in autorespond.ini at exit and read back at the next
// start.
TEST_F(TrayReport, TurnedOffOnTheSetupPageAndKeptOff)
{
    QAction* box = action("Setup_TrayNotify");
    ASSERT_TRUE(box->isCheckable());
    EXPECT_TRUE(box->isChecked()) << "on by default";
    box->trigger();
    EXPECT_FALSE(menu->trayNotifications());
    menu->hide();
    menu->NotifyPassResult({1, 0, 0});
    EXPECT_TRUE(shown.isEmpty());
    endProgram();

    EXPECT_FALSE(ReadTrayNotifications(iniPath()));
    startAndShow();
    EXPECT_FALSE(action("Setup_TrayNotify")->isChecked());
    EXPECT_FALSE(menu->trayNotifications());
}

TEST_F(TrayReport, PassRunWhileHiddenReportsNothingWhenItHandledNobody)
{
    // The manual pass here handles nobody, so all its counts are zero and even the hidden window
    // shows no notice.
    menu->hide();
    WhenWindowShows<TfrmProcessAR> pass([&](TfrmProcessAR& window) {
        ASSERT_TRUE(WaitUntil([&] { return !window.logFile().isEmpty() && !window.running(); }));
        window.close();
    });
    menu->RunManualCheck();
    EXPECT_TRUE(pass.happened());
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace
} // namespace mox::test
