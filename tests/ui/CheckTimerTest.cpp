// The check timer and the countdown in the status bar: the interval armed
// from CHECKINT, the display's direction, passes that never overlap, and
// the re-arming after the settings window.
#include "MenuFixture.h"

#include "CountdownDisplay.h"
#include "ufrmProcessAR.h"
#include "ufrmSetupEmail.h"

#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace mox::test {
namespace {

TEST(CountdownText, CountsDownToZeroOrUpWithoutAnEndTime)
{
    struct Case {
        qint64 elapsedMs;
        qint64 endSeconds;
        const char* shown;
    } cases[] = {
        {0, 3600, "01:00:00"},      // a full hour for the whole first second
        {999, 3600, "01:00:00"},
        {1000, 3600, "00:59:59"},
        {3599999, 3600, "00:00:01"},
        {7200000, 3600, "00:00:00"}, // never below zero
        {0, 0, "00:00:00"},          // no end time: counts up
        {61000, 0, "00:01:01"},
        {90000000, 0, "25:00:00"},   // hours past a day keep counting
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountdownText(c.elapsedMs, c.endSeconds), c.shown) << c.elapsedMs << " ms of " << c.endSeconds;
}

TEST(CountdownDisplay, RefusesADayOrMoreAndCountsUpInstead)
{
    CountdownDisplay display;
    EXPECT_TRUE(display.setEndTime(1439));
    EXPECT_TRUE(display.countsDown());
    EXPECT_EQ(display.text(), "23:59:00");
    EXPECT_FALSE(display.setEndTime(1440));
    EXPECT_FALSE(display.countsDown());
    EXPECT_EQ(display.text(), "00:00:00");
}

class CheckTimer : public MenuFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startProgram());
        showAndWaitForStart();
    }
};

TEST_F(CheckTimer, ArmsFromCheckIntTenMinutesWhenUnset)
{
    struct Case {
        const char* checkInt;
        int intervalMs;
        bool countsDown;
        const char* shown;
    } cases[] = {
        {"60", 3600000, true, "01:00:00"},
        {"5", 300000, true, "00:05:00"},
        {"NULL", 600000, false, "00:00:00"},
        {"0", 600000, false, "00:00:00"},
        {"-3", 600000, false, "00:00:00"},
        {"1439", 86340000, true, "23:59:00"},
        // A day or more: the full interval, the display counts up.
        {"1440", 86400000, false, "00:00:00"},
        // Beyond what a timer takes: the longest interval it does take.
        {"100000", 2147483647, false, "00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkInt);
        exec(QStringLiteral("UPDATE TBLSETUP SET CHECKINT = %1").arg(QLatin1String(c.checkInt)));
        menu->ArmCheckTimer();
        EXPECT_EQ(menu->checkInterval(), c.intervalMs);
        EXPECT_TRUE(menu->checkTimerActive());
        EXPECT_EQ(menu->vwTimeDown->countsDown(), c.countsDown);
        EXPECT_EQ(menu->vwTimeDown->text(), c.shown);
        EXPECT_TRUE(menu->vwTimeDown->running());
    }
}

TEST_F(CheckTimer, NoSettingsRowGivesTenMinutes)
{
    exec("DELETE FROM TBLSETUP");
    menu->ArmCheckTimer();
    EXPECT_EQ(menu->checkInterval(), 600000);
    EXPECT_TRUE(menu->checkTimerActive());
}

TEST_F(CheckTimer, ManualPassWindowStaysOpenUntilClosedAndNoSecondPassStarts)
{
    bool sawOpenAfterPass = false;
    bool timerStoppedDuringPass = false;
    int passWindowsDuringPass = 0;
    WhenWindowShows<TfrmProcessAR> pass([&](TfrmProcessAR& window) {
        ASSERT_TRUE(WaitUntil([&] { return !window.logFile().isEmpty() && !window.running(); }))
            << "the pass did not finish";
        timerStoppedDuringPass = !menu->checkTimerActive() && !menu->vwTimeDown->running();
        // Neither the timer's pass nor another manual one starts meanwhile.
        menu->tmProcessTimer();
        menu->Checkandprocessautoresponders1->trigger();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmProcessAR*>(w) && w->isVisible())
                ++passWindowsDuringPass;
        // The finished pass keeps its window for the user to read.
        WaitUntil([] { return false; }, 300);
        sawOpenAfterPass = window.isVisible();
        window.btnClose->click();
    });
    menu->lnkEditResponderAnchorClick(" processauto ");
    EXPECT_TRUE(pass.happened());
    EXPECT_TRUE(sawOpenAfterPass);
    EXPECT_TRUE(timerStoppedDuringPass);
    EXPECT_EQ(passWindowsDuringPass, 1);
    EXPECT_FALSE(menu->passRunning());
    // Re-armed after the pass.
    EXPECT_TRUE(menu->checkTimerActive());
    EXPECT_TRUE(menu->vwTimeDown->running());
}

TEST_F(CheckTimer, TimerPassClosesItselfAndReArms)
{
    exec("UPDATE TBLSETUP SET CHECKINT = 0");
    menu->tmProcessTimer();
    EXPECT_FALSE(menu->passRunning());
    EXPECT_EQ(menu->checkInterval(), 600000);
    EXPECT_TRUE(menu->checkTimerActive());
}

TEST_F(CheckTimer, ChangedIntervalInTheSettingsWindowTakesEffectWhenItCloses)
{
    bool stoppedWhileOpen = false;
    WhenWindowShows<TfrmSetupEmail> settings([&](TfrmSetupEmail& window) {
        stoppedWhileOpen = !menu->checkTimerActive() && !menu->vwTimeDown->running();
        window.edtCheckInt->setValue(5);
        window.btnOK->click();
    });
    menu->Setup_Settings->trigger();
    EXPECT_TRUE(settings.happened());
    EXPECT_TRUE(stoppedWhileOpen);
    EXPECT_EQ(scalar("SELECT CHECKINT FROM TBLSETUP").toInt(), 5);
    EXPECT_EQ(menu->checkInterval(), 5 * 60 * 1000);
    EXPECT_EQ(menu->vwTimeDown->text(), "00:05:00");
    EXPECT_TRUE(menu->checkTimerActive());
}

} // namespace
} // namespace mox::test
