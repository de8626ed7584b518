#pragma once
// The program's command line: "--process" runs one processing pass without
// a display (HeadlessPass.h) under "--folder DIR" or the usual program
// folder; "--help" and "--version" as usual. Which path a start takes is
// decided from argv before any application object exists, since the
// command line must never create widgets or need a display.
namespace mox {

// True when argv holds an option of the command line; without one the
// program starts its windows as always.
bool WantsCommandLine(int argc, char** argv);

// True when argv asks the window to start hidden in the tray (--minimized,
// as the autostart entry does); the windows start as always otherwise.
bool WantsMinimizedStart(int argc, char** argv);

// The command-line path with an application object of its own; returns the
// exit code.
int RunCommandLine(int argc, char** argv);

} // namespace mox
