#pragma once
// The application menu's "Export Data..." and "Import Data...": each opens
// its window modally, with the check timer stopped while it is open.
namespace mox {

class WindowCommands;

void registerTransferCommands(WindowCommands& commands);

} // namespace mox
