/*
 * Registers every window library's commands into one table. Since add replaces a duplicate id in
 * place, this call order matters only when two libraries share an id, and then the later call
 * wins.
 */
#include "ProgramWindows.h"

#include "AuthoringCommands.h"
#include "BounceCommands.h"
#include "MailingCommands.h"
#include "MaintenanceCommands.h"
#include "SettingsCommands.h"
#include "TransferCommands.h"

namespace mox {

void registerProgramWindows(WindowCommands& commands)
{
    registerSettingsCommands(commands);
    registerAuthoringCommands(commands);
    registerMaintenanceCommands(commands);
    registerTransferCommands(commands);
    registerMailingCommands(commands);
    registerBounceCommands(commands);
}

} // namespace mox
