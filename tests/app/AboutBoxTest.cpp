/*
 * Checks that TAbout opens frameless showing the program name, the text from GetVersionString and
 * the focus on btn_OK, and that both Escape and the OK button close it.
 */
#include "AboutBox.h"

#include "AppInfo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace mox {
namespace {

TEST(AboutBox, ShowsTitleAndVersionWithFocusOnOk)
{
    TAbout about;
    about.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("appLabel"))->text(), QStringLiteral("Mox Auto Responder"));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("lbl_version"))->text(), GetVersionString());
    EXPECT_EQ(QApplication::focusWidget(), about.findChild<QPushButton*>(QStringLiteral("btn_OK")));
}

TEST(AboutBox, EscapeCloses)
{
    TAbout about;
    about.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    // The key goes to whatever has the focus, which the first test shows is btn_OK.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
}

TEST(AboutBox, OkCloses)
{
    TAbout about;
    about.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    QTest::mouseClick(about.btn_OK, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    // Only the OK path checks the result; the Escape test checks visibility alone.
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
} // namespace mox
