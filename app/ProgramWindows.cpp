#include "ProgramWindows.h"

#include "AuthoringCommands.h"
#include "BounceCommands.h"
#include "MaintenanceCommands.h"
#include "SettingsCommands.h"

namespace mox {

void registerProgramWindows(WindowCommands& commands)
{
    registerSettingsCommands(commands);
    registerAuthoringCommands(commands);
    registerMaintenanceCommands(commands);
    registerBounceCommands(commands);
}

} // namespace mox
