#pragma once
// How the embedded database engine is set up before its first use, once per
// process. Several processes open the one database file: the desktop copy
// and a processing pass started by a timer. The engine's default mode opens
// a file for one process alone, so the engine is pointed at a configuration
// folder of the program's own that takes the installed settings and runs the
// engine in SuperClassic mode, in which processes share the file through a
// common lock folder.
#include <QString>

namespace mox::fb {

// Sets FIREBIRD_LOCK and FIREBIRD for this process unless they are set
// already. Called before the client library is first used.
void PrepareEmbeddedEngine();

// Where the settings come from: the user's own folder for this program, from
// the account rather than the environment, so that a pass started by cron or
// a systemd timer shares the lock folder of the desktop copy. Processes with
// different lock folders would not see each other's locks.
QString EngineUserFolder();

// Makes (or brings up to date) an engine root under folder for the installed
// root: every installed entry linked, the character-set module copied (the
// engine refuses to load it through a link), and a firebird.conf that
// includes the installed one and sets the shared mode. False, with nothing
// set, when the installed root is not usable.
bool MakeSharedEngineRoot(const QString& installedRoot, const QString& folder);

// The text of that firebird.conf.
QString SharedEngineConfig(const QString& installedRoot);

} // namespace mox::fb
