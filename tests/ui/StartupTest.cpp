// Program start: the first-run question, the main window's status bar, and
// the first paint with its automatic pass.
#include "MenuFixture.h"

#include "CountdownDisplay.h"
#include "TdmFIB.h"

#include <QDir>
#include <QFile>
#include <QLabel>

namespace mox::test {
namespace {

using ProgramStart = MenuFixture;

// Lists the pass logs named arlog_*.txt in the Logs subfolder. folder must end with a separator,
// since "Logs" is appended to it directly.
QStringList PassLogs(const QString& folder)
{
    return QDir(folder + QStringLiteral("Logs")).entryList({QStringLiteral("arlog_*.txt")}, QDir::Files);
}

TEST_F(ProgramStart, FirstStartAsksCreatesWelcomesAndShowsTheDatabasePath)
{
    ASSERT_TRUE(startProgram());

    // One box asks the question and one confirms the creation; no other box may appear.
    ASSERT_EQ(boxes.size(), 2);
    const MessageBoxRequest& question = boxes.at(0);
    EXPECT_EQ(question.instruction, "New Install");
    // Lines in the message text are separated by \r.
    EXPECT_EQ(question.content,
              "Your Auto-Responder database has not been created\rThis must exist before the application can start\r"
              "Would you like to create now");
    EXPECT_EQ(question.buttons, MsgButton::Yes | MsgButton::No);
    EXPECT_EQ(question.icon, MsgIcon::Question);
    EXPECT_EQ(question.defaultButton, MsgDefault::First);
    EXPECT_EQ(question.title, "Mox Auto Responder");
    const MessageBoxRequest& welcome = boxes.at(1);
    EXPECT_EQ(welcome.content,
              "Your Autoresponder database has been created successfully\r\rWelcome to Mox Auto-responder utility\r");
    EXPECT_EQ(welcome.buttons, MsgButtons(MsgButton::Ok));
    EXPECT_EQ(welcome.icon, MsgIcon::Information);

    EXPECT_TRUE(QFile::exists(folder() + "data/fibemail.fdb"));
    // The status bar shows the database path with the platform's native separators.
    EXPECT_EQ(menu->lblConnection->text(), QDir::toNativeSeparators(folder() + "data/fibemail.fdb"));
}

TEST_F(ProgramStart, AnsweringNoEndsWithoutCreatingAnything)
{
    // Refusing the first question makes startProgram fail after a single box.
    answer = [](const MessageBoxRequest&) { return MsgResult::No; };
    EXPECT_FALSE(startProgram());
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_FALSE(QFile::exists(folder() + "data"));
    EXPECT_EQ(menu->lblConnection->text(), "Database disconnected");
    EXPECT_FALSE(menu->isVisible());
    endProgram();
    // After ending, the program folder must be empty. On failure, the message lists whatever was
    // left behind.
    EXPECT_TRUE(QDir(folder()).isEmpty()) << QDir(folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(' ').toStdString();
}

TEST_F(ProgramStart, FirstPaintArmsTheTimerOpensTheListAndRunsOneAutomaticPass)
{
    ASSERT_TRUE(startProgram());
    // The responder is inserted before the first paint, so both the list and the automatic pass
    // see it.
    exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (5, 'Newsletter', '')");
    EXPECT_TRUE(PassLogs(folder()).isEmpty());
    showAndWaitForStart();

    // The pass window closed by itself and left its log.
    EXPECT_EQ(PassLogs(folder()).size(), 1);
    EXPECT_EQ(menu->lblHeading->text(), "Newsletter");
    // A fresh database checks every 60 minutes.
    EXPECT_EQ(menu->checkInterval(), 60 * 60 * 1000);
    EXPECT_TRUE(menu->checkTimerActive());
    EXPECT_TRUE(menu->vwTimeDown->countsDown());
    // The same interval written as hours:minutes:seconds.
    EXPECT_EQ(menu->vwTimeDown->text(), "01:00:00");
    EXPECT_TRUE(menu->vwTimeDown->running());
}

TEST_F(ProgramStart, ExitClosesTheConnectionAndTheWindow)
{
    ASSERT_TRUE(startProgram());
    showAndWaitForStart();
    bool announced = false;
    // Connected before triggering Exit, so the signal cannot be missed.
    QObject::connect(menu.get(), &TfrmMenu::windowClosed, [&] { announced = true; });
    menu->File_Exit->trigger();
    // The program ends on this signal.
    EXPECT_TRUE(announced);
    EXPECT_FALSE(dm->dbFBAuto.isOpen());
    EXPECT_EQ(menu->lblConnection->text(), "Disconnected");
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
} // namespace mox::test
