/*
 * Implements the fixture that starts the program's main window and data module in a temporary
 * folder. The constructor installs a message-box responder that records each box and answers
 * through the replaceable `answer` function. The destructor ends the program before restoring the
 * previous responder, so boxes shown while the window and data module are destroyed are still
 * recorded and answered. Tests call startProgram(), optionally showAndWaitForStart(), then use
 * exec() and scalar() on the data module's connection.
 */
#include "MenuFixture.h"
#include "TestDatabase.h"

#include "ProgramWindows.h"
#include "Query.h"
#include "StartupDialogs.h"
#include "Transaction.h"

#include <QApplication>

namespace mox::test {

MenuUnderTest::MenuUnderTest(const QString& programFolder, const WindowCommands& commands)
    : TfrmMenu(programFolder, commands)
{
}

MenuFixture::MenuFixture()
{
    answer = [](const MessageBoxRequest& request) {
        return request.buttons.testFlag(MsgButton::Yes) ? MsgResult::Yes : MsgResult::Ok;
    };
    previousResponder_ = SetMessageBoxResponder([this](const MessageBoxRequest& request) {
        boxes.append(request);
        // `answer` is looked up at each box rather than captured, so a test may replace it at any
        // time after construction.
        return answer(request);
    });
}

MenuFixture::~MenuFixture()
{
    endProgram();
    SetMessageBoxResponder(previousResponder_);
}

bool MenuFixture::startProgram()
{
    WindowCommands commands;
    registerProgramWindows(commands);
    // Test windows are added after the program's own, on the same command set the window is built
    // with.
    commands.add(testCommands);
    menu = std::make_unique<MenuUnderTest>(folder(), commands);
    dm = std::make_unique<TdmFIB>(folder(), MessageBoxDialogs());
    menu->setDataModule(dm.get());
    return dm->DataModuleCreate();
}

void MenuFixture::showAndWaitForStart()
{
    menu->show();
    ASSERT_TRUE(WaitUntil([this] { return menu->firstPaintDone() && !menu->passRunning(); }))
        << "the first paint did not run";
}

void MenuFixture::endProgram()
{
    menu.reset();
    dm.reset();
}

int MenuFixture::errorBoxes() const
{
    int count = 0;
    for (const MessageBoxRequest& box : boxes)
        count += box.instruction == QLatin1String("ERROR");
    return count;
}

void MenuFixture::exec(const QString& sql)
{
    ExecCommitted(*dm, sql);
}

QVariant MenuFixture::scalar(const QString& sql)
{
    return Scalar(*dm, sql);
}

} // namespace mox::test
