#pragma once
// The settings windows' entries in the main window's command table:
// "System settings..." and "Your company details..." on the page Setup.
namespace mox {

class WindowCommands;

void registerSettingsCommands(WindowCommands& commands);

} // namespace mox
