#include "ProgramWindows.h"

#include "SettingsCommands.h"

namespace mox {

void registerProgramWindows(WindowCommands& commands)
{
    registerSettingsCommands(commands);
}

} // namespace mox
