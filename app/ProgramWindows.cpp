#include "ProgramWindows.h"

#include "AuthoringCommands.h"
#include "SettingsCommands.h"
#include "TransferCommands.h"

namespace mox {

void registerProgramWindows(WindowCommands& commands)
{
    registerSettingsCommands(commands);
    registerAuthoringCommands(commands);
    registerTransferCommands(commands);
}

} // namespace mox
