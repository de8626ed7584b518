#pragma once
// Every window library's commands, registered for the main window: what the
// program (and a test that starts the program's main window) passes to
// TfrmMenu. A new window library adds its registration call here.
namespace mox {

class WindowCommands;

void registerProgramWindows(WindowCommands& commands);

} // namespace mox
