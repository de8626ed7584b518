#pragma once
// The main window's settings file, autorespond.ini under the program
// folder: the height of the link panel (section "System", key
// "Desktop_Height").
#include <QString>

#include <optional>

namespace mox {

QString DesktopSettingsPath();

// Empty when the file has no such key (the design height stays); 196 when
// the value is not a whole number.
std::optional<int> ReadDesktopHeight(const QString& iniPath);

// Writes the height and flushes the file; false when it could not be written.
bool WriteDesktopHeight(const QString& iniPath, int height);

} // namespace mox
