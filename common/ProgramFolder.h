#pragma once
// The folder under which the program keeps its database (data/), its logs
// (Logs/), its exports (Exports/) and autorespond.ini.
#include <QString>

namespace mox {

// The program folder, always ending in "/". Set once at start by the main
// window (tests set a temporary folder). Read before it was set, it is
// worked out from the running executable when an application object
// exists, and empty otherwise.
QString ProgramFolder();

// Sets the program folder; a missing trailing "/" is added.
void SetProgramFolder(const QString& folder);

// The program folder for an executable in exeDir: exeDir itself when the
// program may write there (a portable install), otherwise the user's data
// folder "<generic data location>/mox-autoresponder", which is created when
// missing. A program installed in a system folder (/usr/..., /bin, /sbin)
// always uses the user's data folder, also when run by root. Ends in "/".
QString ProgramFolderForExecutable(const QString& exeDir);

} // namespace mox
