/*
 * Keeps the main window's settings in one INI file through QSettings: the link panel's height, the
 * window's frame and maximised state, and whether tray notices are on. Each reader and writer
 * opens the file anew, so calls need no order and share no state beyond the file itself. Writers
 * flush at once and report whether that worked. PlaceOnScreens is separate from the file and
 * checks a frame read back by ReadWindowPlacement against the current screens before it is used.
 */
#include "DesktopSettings.h"

#include "ProgramFolder.h"

#include <QSettings>

#include <algorithm>

namespace mox {

namespace {
const QString kHeightKey = QStringLiteral("System/Desktop_Height");
// Given only when the key is present but unparsable; a missing key gives empty instead, so the
// caller keeps its design height.
constexpr int kHeightWhenUnreadable = 196;

const QString kLeftKey = QStringLiteral("System/Window_Left");
const QString kTopKey = QStringLiteral("System/Window_Top");
const QString kWidthKey = QStringLiteral("System/Window_Width");
const QString kHeightOfWindowKey = QStringLiteral("System/Window_Height");
const QString kMaximizedKey = QStringLiteral("System/Window_Maximized");
const QString kTrayNotifyKey = QStringLiteral("System/Tray_Notify");

// How much of the title strip must lie on a screen for the window to be
// grabbed and moved there.
constexpr int kTitleStrip = 24;
constexpr int kReachableWidth = 80;

// Parses the value as text after trimming blanks: " 12 " gives 12, while "12px", an empty value or
// a missing key all give empty.
std::optional<int> WholeNumber(const QSettings& ini, const QString& key)
{
    bool whole = false;
    const int value = ini.value(key).toString().trimmed().toInt(&whole);
    return whole ? std::optional<int>(value) : std::nullopt;
}

// Flushes pending writes now rather than at destruction, so that a failure can be reported; any
// status other than NoError counts as failed.
bool Synced(QSettings& ini)
{
    ini.sync();
    return ini.status() == QSettings::NoError;
}
} // namespace

QString DesktopSettingsPath()
{
    return ProgramFolder() + QStringLiteral("autorespond.ini");
}

std::optional<int> ReadDesktopHeight(const QString& iniPath)
{
    const QSettings ini(iniPath, QSettings::IniFormat);
    if (!ini.contains(kHeightKey))
        return std::nullopt;
    return WholeNumber(ini, kHeightKey).value_or(kHeightWhenUnreadable);
}

bool WriteDesktopHeight(const QString& iniPath, int height)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.setValue(kHeightKey, height);
    return Synced(ini);
}

std::optional<WindowPlacement> ReadWindowPlacement(const QString& iniPath)
{
    const QSettings ini(iniPath, QSettings::IniFormat);
    const std::optional<int> left = WholeNumber(ini, kLeftKey);
    const std::optional<int> top = WholeNumber(ini, kTopKey);
    const std::optional<int> width = WholeNumber(ini, kWidthKey);
    const std::optional<int> height = WholeNumber(ini, kHeightOfWindowKey);
    // All four must parse, and a zero or negative size is rejected, so that no collapsed window is
    // restored.
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    WindowPlacement placement;
    placement.normal = QRect(*left, *top, *width, *height);
    // A missing or unreadable flag means not maximised; any nonzero whole number means maximised.
    placement.maximized = WholeNumber(ini, kMaximizedKey).value_or(0) != 0;
    return placement;
}

bool WriteWindowPlacement(const QString& iniPath, const WindowPlacement& placement)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.setValue(kLeftKey, placement.normal.left());
    ini.setValue(kTopKey, placement.normal.top());
    ini.setValue(kWidthKey, placement.normal.width());
    ini.setValue(kHeightOfWindowKey, placement.normal.height());
    ini.setValue(kMaximizedKey, placement.maximized ? 1 : 0);
    return Synced(ini);
}

std::optional<QRect> PlaceOnScreens(const QRect& saved, const QList<QRect>& screens)
{
    if (saved.width() <= 0 || saved.height() <= 0)
        return std::nullopt;
    // The top band of the frame, at most 24 high: a saved frame (100, 50, 800, 600) gives the
    // strip (100, 50, 800, 24).
    const QRect strip(saved.left(), saved.top(), saved.width(), std::min(saved.height(), kTitleStrip));
    for (const QRect& screen : screens) {
        // On a screen (0, 0, 1920, 1040), a frame with its top at -10 keeps only 14 of the strip's
        // 24 rows and is skipped. One with its left at 1880 keeps 40 columns, fewer than 80, and
        // is skipped too.
        const QRect onScreen = strip & screen;
        // The whole strip's height (its top not above the screen) and
        // enough of its width to take hold of.
        if (onScreen.height() < strip.height() || onScreen.width() < std::min(kReachableWidth, strip.width()))
            continue;
        QRect placed = saved;
        placed.setWidth(std::min(placed.width(), screen.width()));
        // Only the size is cut and the top-left stays put. On that screen, whose bottom row is
        // 1039, a top of 50 allows a height of at most 990.
        placed.setHeight(std::min(placed.height(), screen.bottom() - placed.top() + 1));
        return placed;
    }
    return std::nullopt;
}

bool ReadTrayNotifications(const QString& iniPath)
{
    const QSettings ini(iniPath, QSettings::IniFormat);
    // A missing or unreadable key leaves notifications on; only a value of 0 turns them off.
    return WholeNumber(ini, kTrayNotifyKey).value_or(1) != 0;
}

bool WriteTrayNotifications(const QString& iniPath, bool on)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.setValue(kTrayNotifyKey, on ? 1 : 0);
    return Synced(ini);
}

} // namespace mox
