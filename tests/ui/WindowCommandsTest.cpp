// The command table the main window builds its tool bar pages and its
// application menu from: today's captions, order and disabled entries, a
// window registered later taking its planned place, a new window joining
// its page, and how a command's window is run.
#include "MenuFixture.h"
#include "TestDatabase.h"

#include <QTabWidget>
#include <QToolBar>

#include <stdexcept>

namespace mox::test {
namespace {

// Tests the window command table on its own and inside the started main window. Small helpers
// build commands whose caption is their id, and list ids with "(off)" for commands that have no
// open function. The fixture reads each tab of the pager as a tool bar and turns its actions into
// text. The window tests add commands to testCommands before startProgram, trigger actions by
// object name, and then check the callback count, the context it got, the reloaded list, the error
// boxes and the check timer.
WindowCommand command(const char* id, const char* page, std::function<void(const WindowCommandContext&)> open = {})
{
    return {QLatin1String(id), QLatin1String(id), QStyle::SP_FileIcon, QLatin1String(page), std::move(open)};
}

// Uses the same "(off)" marker as entries(), so ids from the table and captions from the window
// read alike.
QStringList idsOf(const QList<const WindowCommand*>& commands)
{
    QStringList ids;
    for (const WindowCommand* c : commands)
        ids << c->id + (c->open ? "" : "(off)");
    return ids;
}

// Traces the order of adds. The second "a" keeps the first slot on P, ahead of "c", so P reads a,
// c(off), d. "d" joins P at its end. R was first seen last, so it comes last among the pages. An
// id that was never added finds nothing.
TEST(WindowCommandTable, SameIdTakesThePlaceNewIdJoinsItsPageNewPageComesLast)
{
    WindowCommands table;
    table.add(command("a", "P"));
    table.add(command("b", "Q"));
    table.add(command("c", "P"));
    table.add(command("a", "P", [](const WindowCommandContext&) {}));
    table.add(command("d", "P", [](const WindowCommandContext&) {}));
    table.add(command("e", "R"));
    EXPECT_EQ(idsOf(table.page("P")), QStringList({"a", "c(off)", "d"}));
    EXPECT_EQ(idsOf(table.page("Q")), QStringList({"b(off)"}));
    EXPECT_EQ(table.pages(), QStringList({"P", "Q", "R"}));
    EXPECT_EQ(table.find("zz"), nullptr);
}

class MainWindowCommands : public MenuFixture {
protected:
    // The entries of a tool bar page or menu: caption, "-" for a separator,
    // and "(off)" after a disabled one.
    static QStringList entries(const QList<QAction*>& actions)
    {
        QStringList shown;
        for (QAction* action : actions)
            shown << (action->isSeparator() ? QStringLiteral("-")
                                            : action->text() + (action->isEnabled() ? "" : "(off)"));
        return shown;
    }

    // Gives an empty list when the pager is missing or no tab has this title. Each tab's widget is
    // read as a QToolBar.
    QStringList page(const QString& title) const
    {
        auto* pager = menu->named<QTabWidget>("AdvToolBarPager1");
        for (int i = 0; pager && i < pager->count(); ++i)
            if (pager->tabText(i) == title)
                return entries(qobject_cast<QToolBar*>(pager->widget(i))->actions());
        return {};
    }

    // Titles come in tab order, and the list is empty when the pager is not found.
    QStringList pageTitles() const
    {
        QStringList titles;
        auto* pager = menu->named<QTabWidget>("AdvToolBarPager1");
        for (int i = 0; pager && i < pager->count(); ++i)
            titles << pager->tabText(i);
        return titles;
    }
};

// No commands are registered here, so this checks the built-in pages and the application menu
// exactly as the window builds them.
TEST_F(MainWindowCommands, PagesAndApplicationMenuKeepTheirCaptionsOrderAndDisabledWindows)
{
    ASSERT_TRUE(startProgram());
    EXPECT_EQ(pageTitles(), QStringList({"Edit", "Process", "Setup"}));
    EXPECT_EQ(page("Edit"), QStringList({"Edit Auto responders...", "New Auto responder...",
                                         "Hide Mox Auto-Responder"}));
    EXPECT_EQ(page("Process"), QStringList({"Maintain email list...", "Send email to list...",
                                            "Maintain bounced emails..."}));
    EXPECT_EQ(page("Setup"),
              QStringList({"System settings...", "Bounced mail text...", "Your company details...", "-",
                           "Start at login", "Tray notifications"}));
    EXPECT_EQ(entries(menu->named<QMenu>("appMenu")->actions()),
              QStringList({"Export Data...", "Import Data...", "-", "E&xit", "-", "About..."}));
    EXPECT_TRUE(menu->lnkEditResponder->isEnabled());
}

TEST_F(MainWindowCommands, RegisteredWindowsTakeTheirPlaceOrJoinTheirPageAndReloadTheList)
{
    QVariant openedFor;
    int opened = 0;
    // Reuses an existing caption on the Process page, and the page check below expects it in that
    // same slot. The callback commits row 9 through the context's database, so a reload after the
    // window closes has to pick it up.
    testCommands.add({"Process_FindEmail", "Maintain bounced emails...", QStyle::SP_MessageBoxWarning, "Process",
                      [&](const WindowCommandContext& context) {
                          ++opened;
                          openedFor = context.selectedResponderId;
                          // What the window changed shows when it closes.
                          ExecCommitted(context.dm, "INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) "
                                                    "VALUES (9, 'Added meanwhile', '')");
                      },
                      true});
    // A new id with no planned place, expected after the existing Process entries.
    testCommands.add({"Process_Archive", "Archive...", QStyle::SP_DirIcon, "Process",
                      [&](const WindowCommandContext&) { ++opened; }});
    ASSERT_TRUE(startProgram());
    // Row 5 is inserted before the window shows, so the start load lists it and selects it.
    exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (5, 'Newsletter', '')");
    showAndWaitForStart();
    EXPECT_EQ(page("Process"), QStringList({"Maintain email list...", "Send email to list...",
                                            "Maintain bounced emails...", "Archive..."}));

    menu->named<QAction>("Process_FindEmail")->trigger();
    EXPECT_EQ(opened, 1);
    // The context carried the responder that was selected when the action fired.
    EXPECT_EQ(openedFor.toInt(), 5);
    // Two rows, 5 and the 9 added inside the callback, with the selection still on 5 after the
    // reload.
    EXPECT_EQ(menu->responderCount(), 2);
    EXPECT_EQ(menu->selectedResponderId().toInt(), 5);

    menu->named<QAction>("Process_Archive")->trigger();
    EXPECT_EQ(opened, 2);
    // Neither callback threw, so no error box appeared.
    EXPECT_EQ(errorBoxes(), 0);
}

// A window that pauses the check timer has it stopped while it is open and
// started again afterwards, also when the window fails; the failure is
// shown. Only the window that may change the interval has the timer armed
// afresh from the stored interval; the others keep the interval it had.
TEST_F(MainWindowCommands, FailingWindowIsReportedAndThePausedTimerStartedAgain)
{
    // pauses is whether the timer must be stopped while the window is open, reArms is whether the
    // stored interval is read again afterwards, and fails is whether the callback throws.
    struct Case {
        const char* name;
        const char* command;
        bool pauses;
        bool reArms;
        bool fails;
    } cases[] = {{"re-armed, fails", "Setup_Bounced", true, true, true},
                 {"re-armed, closes", "Setup_Bounced", true, true, false},
                 {"paused, fails", "File_ExportData", true, false, true},
                 {"paused, closes", "File_ExportData", true, false, false},
                 {"running, fails", "Process_email", false, false, true}};
    bool timerRanWhileOpen = true;
    bool failNow = false;
    // Samples the timer at the moment the window runs, then throws when the case asks for it. The
    // message is expected as the error box content.
    const auto openOrFail = [&](const WindowCommandContext&) {
        timerRanWhileOpen = menu->checkTimerActive();
        if (failNow)
            throw std::runtime_error("the window could not open");
    };
    // Going by the cases table, this command pauses the timer and re-arms it, File_ExportData only
    // pauses it, and Process_email leaves it running.
    testCommands.add({"Setup_Bounced", "Bounced mail text...", QStyle::SP_FileIcon, "Setup", openOrFail, false, true,
                      false, true});
    testCommands.add({"File_ExportData", "Export Data...", QStyle::SP_DialogSaveButton, kApplicationMenu, openOrFail,
                      false, true});
    testCommands.add(
        {"Process_email", "Send email to list...", QStyle::SP_ArrowForward, "Process", openOrFail, false, false});
    ASSERT_TRUE(startProgram());
    showAndWaitForStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failNow = c.fails;
        // Error boxes pile up across cases, so each case counts only the ones it added.
        const int before = errorBoxes();
        // A stored interval of 7 minutes is 7 * 60 * 1000 = 420000 ms, and only a command that
        // re-arms reads it.
        exec("UPDATE TBLSETUP SET CHECKINT = 7");
        menu->named<QAction>(c.command)->trigger();
        EXPECT_EQ(timerRanWhileOpen, !c.pauses);
        EXPECT_EQ(errorBoxes() - before, c.fails ? 1 : 0);
        if (c.fails)
            EXPECT_EQ(boxes.last().content, "the window could not open");
        EXPECT_TRUE(menu->checkTimerActive());
        EXPECT_EQ(menu->checkInterval() == 7 * 60 * 1000, c.reArms);
        // Puts back 60 minutes (3600000 ms) and arms the timer again. Without this, a re-armed 7
        // from an earlier case would make the next case look re-armed.
        exec("UPDATE TBLSETUP SET CHECKINT = 60");
        menu->ArmCheckTimer();
    }
}

} // namespace
} // namespace mox::test
