#include "TransferCommands.h"

#include "WindowCommands.h"
#include "ufrmExportData.h"
#include "ufrmImportData.h"

namespace mox {

void registerTransferCommands(WindowCommands& commands)
{
    commands.add({QStringLiteral("File_ExportData"), QStringLiteral("Export Data..."), QStyle::SP_DialogSaveButton,
                  kApplicationMenu, modalWindow<TfrmExportdata>(), false, true, false});
    // An import may add auto-responders or subscribers the main window
    // shows, so its lists are read again afterwards.
    commands.add({QStringLiteral("File_ImportData"), QStringLiteral("Import Data..."), QStyle::SP_DialogOpenButton,
                  kApplicationMenu, modalWindow<TfrmImportData>(), true, true, false});
}

} // namespace mox
