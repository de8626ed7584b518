#include "ProgramWindows.h"

#include "AuthoringCommands.h"
#include "SettingsCommands.h"

namespace mox {

void registerProgramWindows(WindowCommands& commands)
{
    registerSettingsCommands(commands);
    registerAuthoringCommands(commands);
}

} // namespace mox
