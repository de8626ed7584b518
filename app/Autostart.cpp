/*
 * Manages the login autostart entry. It finds the entry's path under the XDG config folder, builds
 * the desktop-entry text with the executable quoted for the Exec key, and writes or removes the
 * file. Writing builds the text first, so a path that cannot be quoted throws before any folder is
 * made. Every failure surfaces as AutostartError with the native path in its message.
 */
#include "Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace mox {

namespace {

QString ConfigHome()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is to be ignored.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace

QString AutostartEntryPath()
{
    return ConfigHome() + QStringLiteral("/autostart/moxautoresponder.desktop");
}

bool AutostartEntryExists()
{
    return QFileInfo::exists(AutostartEntryPath());
}

QString DesktopExecArgument(const QString& argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 8);
    // Example: the path /opt/a b/5%$x becomes "/opt/a b/5%\$x" after this loop and the quoting. It
    // becomes "/opt/a b/5%%\$x" after the percent doubling and "/opt/a b/5%%\\$x" after the
    // backslash doubling. A backslash already in the path ends up as four.
    for (const QChar c : argument) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            throw AutostartError("The program's path holds a control character, which a start entry cannot carry.");
        // Inside double quotes: these four are escaped with a backslash.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    // Field codes start with "%"; a literal one is doubled.
    quoted.replace(u'%', QStringLiteral("%%"));
    // The value's own escaping comes on top of the quoting: each backslash
    // is written twice.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

QString AutostartEntryText(const QString& executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Mox Auto Responder\n"
                          "Comment=Checks the auto-responders' mailboxes from the tray\n"
                          "Exec=%1 --minimized\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(DesktopExecArgument(executable));
}

void WriteAutostartEntry(const QString& executable)
{
    const QString text = AutostartEntryText(executable);
    const QString path = AutostartEntryPath();
    // mkpath also succeeds when the folder already exists, so only a real failure throws.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw AutostartError(QStringLiteral("The folder %1 could not be made.")
                                 .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()))
                                 .toStdString());
    // Never a half-written entry: the old one stays until the new is whole.
    QSaveFile file(path);
    // A throw here leaves the QSaveFile uncommitted, and its destructor then drops the temporary
    // file.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw AutostartError(QStringLiteral("The start entry %1 could not be written: %2")
                                 .arg(QDir::toNativeSeparators(path), file.errorString())
                                 .toStdString());
}

void RemoveAutostartEntry()
{
    const QString path = AutostartEntryPath();
    QFile file(path);
    // The existence check makes a missing entry a no-op rather than a failed remove.
    if (file.exists() && !file.remove())
        throw AutostartError(QStringLiteral("The start entry %1 could not be removed: %2")
                                 .arg(QDir::toNativeSeparators(path), file.errorString())
                                 .toStdString());
}

} // namespace mox
