/*
 * Adds one entry under Process that opens TfrmMaintainList through modalWindow.
 */
#include "MaintenanceCommands.h"

#include "WindowCommands.h"
#include "ufrmMaintainList.h"

namespace mox {

void registerMaintenanceCommands(WindowCommands& commands)
{
    commands.add({QStringLiteral("Process_emailList"), QStringLiteral("Maintain email list..."),
                  QStyle::SP_FileDialogListView, QStringLiteral("Process"), modalWindow<TfrmMaintainList>(), true,
                  false, false});
}

} // namespace mox
