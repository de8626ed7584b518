// Program start: the main window first (it fixes the program folder), then
// the data module, which creates the database on first start and opens the
// connection; without a connection the program ends.
#include "AppIcon.h"
#include "AppInfo.h"
#include "ProgramFolder.h"
#include "StartupDialogs.h"
#include "TdmFIB.h"
#include "ufrmMenu.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(mox::ApplicationTitle());
    QApplication::setWindowIcon(mox::AppIcon());
    // The tray keeps the program running while its window is hidden; the
    // program ends when the main window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    auto frmMenu = std::make_unique<mox::TfrmMenu>();
    QObject::connect(frmMenu.get(), &mox::TfrmMenu::windowClosed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    auto dmFIB = std::make_unique<mox::TdmFIB>(mox::ProgramFolder(), mox::MessageBoxDialogs());
    frmMenu->setDataModule(dmFIB.get());
    if (!dmFIB->DataModuleCreate())
        return 0;

    frmMenu->showMaximized();
    const int result = QApplication::exec();
    // The window's lists read through the module's connection: it goes first.
    frmMenu.reset();
    dmFIB.reset();
    return result;
}
