// Program start: one copy per program folder (a second start shows the
// running copy's window and says so), the main window, then the data
// module, which creates the database on first start and opens the
// connection; without a connection the program ends. Options on the command
// line run a pass without a display instead (CommandLine.h). Once the database
// engine is loaded, SIGTERM, SIGINT and SIGHUP end the program the way
// Exit does.
#include "AppIcon.h"
#include "AppInfo.h"
#include "CommandLine.h"
#include "OrderlyExit.h"
#include "ProgramApplication.h"
#include "ProgramFolder.h"
#include "ProgramWindows.h"
#include "SingleInstance.h"
#include "StartupDialogs.h"
#include "TdmFIB.h"
#include "TerminationSignals.h"
#include "ufrmMenu.h"

#include <QtGlobal>

#include <memory>

#include <unistd.h>

int main(int argc, char** argv)
{
    // The response editor's web view refuses to start its sandbox as root;
    // only then is it switched off, and never against an explicit setting.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The web view shares its drawing contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Before any thread exists, so that no thread of the database engine
    // is ever interrupted by them; they are read from the event loop below.
    mox::TerminationSignals::blockInAllThreads();
    // Options (--process, --help, ...): the command line, without a display.
    if (mox::WantsCommandLine(argc, argv))
        return mox::RunCommandLine(argc, argv);
    mox::ProgramApplication app(argc, argv);
    QApplication::setApplicationName(mox::ApplicationTitle());
    QApplication::setWindowIcon(mox::AppIcon());
    // Lets the desktop match the windows to the installed menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("moxautoresponder"));
    // The tray keeps the program running while its window is hidden; the
    // program ends when the main window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    const QString programFolder = mox::ProgramFolderForExecutable(QCoreApplication::applicationDirPath());
    mox::SingleInstance instance(programFolder);
    if (!instance.acquire()) {
        mox::SingleInstance::askRunningCopyToShow(programFolder);
        mox::MessageBoxDialogs().inform(QStringLiteral("ERROR"), mox::AlreadyRunningMessage());
        return 0;
    }

    mox::WindowCommands commands;
    mox::registerProgramWindows(commands);
    auto frmMenu = std::make_unique<mox::TfrmMenu>(programFolder, commands);
    QObject::connect(frmMenu.get(), &mox::TfrmMenu::windowClosed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&instance, &mox::SingleInstance::showRequested, frmMenu.get(),
                     &mox::TfrmMenu::ShowMoxAutoResponder);

    auto dmFIB = std::make_unique<mox::TdmFIB>(mox::ProgramFolder(), mox::MessageBoxDialogs());
    frmMenu->setDataModule(dmFIB.get());
    if (!dmFIB->DataModuleCreate())
        return 0;

    // Read from here on, once the engine has been loaded: a signal that
    // came earlier has been waiting and is handled now.
    mox::OrderlyExit orderlyExit([menu = frmMenu.get()] { menu->File_ExitExecute(); });
    mox::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &mox::TerminationSignals::received, &orderlyExit, &mox::OrderlyExit::request);

    if (mox::WantsMinimizedStart(argc, argv))
        frmMenu->StartMinimized();
    else
        frmMenu->ShowAtStart();
    const int result = QApplication::exec();
    // The window's lists read through the module's connection: it goes first.
    frmMenu.reset();
    dmFIB.reset();
    return result;
}
