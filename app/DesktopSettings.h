#pragma once
// The main window's settings file, autorespond.ini under the program
// folder, section "System": the height of the link panel
// ("Desktop_Height"), the window's size and position, and whether a pass
// run while the window is hidden is reported from the tray.
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace mox {

QString DesktopSettingsPath();

// Empty when the file has no such key (the design height stays); 196 when
// the value is not a whole number.
std::optional<int> ReadDesktopHeight(const QString& iniPath);

// Writes the height and flushes the file; false when it could not be written.
bool WriteDesktopHeight(const QString& iniPath, int height);

// Where the window was: its frame as it is when not maximised, and whether
// it was maximised.
struct WindowPlacement {
    QRect normal;
    bool maximized = false;
};

// Empty when any of the keys is missing or unreadable, or the size is not
// positive.
std::optional<WindowPlacement> ReadWindowPlacement(const QString& iniPath);
bool WriteWindowPlacement(const QString& iniPath, const WindowPlacement& placement);

// The frame to give a saved window on these screens (their work areas):
// empty when its title strip cannot be reached on any of them (a monitor
// that is gone, a smaller desktop), so that it opens as a new window does;
// otherwise the saved frame, cut down to the screen it is on when larger.
std::optional<QRect> PlaceOnScreens(const QRect& saved, const QList<QRect>& screens);

// On unless the file says off.
bool ReadTrayNotifications(const QString& iniPath);
bool WriteTrayNotifications(const QString& iniPath, bool on);

} // namespace mox
