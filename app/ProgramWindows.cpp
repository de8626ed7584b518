#include "ProgramWindows.h"

#include "AuthoringCommands.h"
#include "MaintenanceCommands.h"
#include "SettingsCommands.h"

namespace mox {

void registerProgramWindows(WindowCommands& commands)
{
    registerSettingsCommands(commands);
    registerAuthoringCommands(commands);
    registerMaintenanceCommands(commands);
}

} // namespace mox
