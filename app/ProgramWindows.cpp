#include "ProgramWindows.h"

#include "AuthoringCommands.h"
#include "MailingCommands.h"
#include "SettingsCommands.h"

namespace mox {

void registerProgramWindows(WindowCommands& commands)
{
    registerSettingsCommands(commands);
    registerAuthoringCommands(commands);
    registerMailingCommands(commands);
}

} // namespace mox
