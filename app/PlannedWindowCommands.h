#pragma once
// The main window's own entries in the command table: every window the
// main window offers, in the order of its tool bar pages and application
// menu, disabled until the library of that window registers its opener.
// The main window lays these out first and the registered commands over
// them, so the order of registration does not matter.
namespace mox {

class WindowCommands;

void addPlannedWindowCommands(WindowCommands& commands);

} // namespace mox
