#pragma once
// "Start at login": the desktop's autostart entry,
// $XDG_CONFIG_HOME/autostart/moxautoresponder.desktop (~/.config when the
// variable is unset or not an absolute path), which starts the program
// minimised to the tray.
#include <QString>

#include <stdexcept>

namespace mox {

class AutostartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString AutostartEntryPath();
bool AutostartEntryExists();

// One argument of an Exec line, quoted and escaped so that the desktop
// reads back exactly `argument`. Throws AutostartError for control
// characters, which an Exec line cannot carry.
QString DesktopExecArgument(const QString& argument);

// The entry's text for this executable.
QString AutostartEntryText(const QString& executable);

// Writes the entry (replacing an older one whole); throws AutostartError.
void WriteAutostartEntry(const QString& executable);
// Removes the entry; no entry is not an error. Throws AutostartError.
void RemoveAutostartEntry();

} // namespace mox
