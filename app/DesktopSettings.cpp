#include "DesktopSettings.h"

#include "ProgramFolder.h"

#include <QSettings>

namespace mox {

namespace {
const QString kHeightKey = QStringLiteral("System/Desktop_Height");
constexpr int kHeightWhenUnreadable = 196;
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
    bool whole = false;
    const int height = ini.value(kHeightKey).toString().trimmed().toInt(&whole);
    return whole ? height : kHeightWhenUnreadable;
}

bool WriteDesktopHeight(const QString& iniPath, int height)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.setValue(kHeightKey, height);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

} // namespace mox
