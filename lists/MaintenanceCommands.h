#pragma once
// The list maintenance window's entry in the main window's command table:
// "Maintain email list..." on the page Process; the main window reloads its
// lists once the window has closed.
namespace mox {

class WindowCommands;

void registerMaintenanceCommands(WindowCommands& commands);

} // namespace mox
