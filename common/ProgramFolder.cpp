#include "ProgramFolder.h"

#include "TextRoutines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace mox {

namespace {

// The one process-wide setting of this module: where the program's files
// live. Everything else derives paths from it.
QString& StoredProgramFolder()
{
    static QString folder;
    return folder;
}

const QString UserDataFolderName = QStringLiteral("mox-autoresponder");

// Folders that belong to the system's packages: a program installed there
// never keeps its data beside itself, even when it runs as root and could.
bool IsSystemFolder(const QString& exeDir)
{
    const QString path = QDir::cleanPath(QFileInfo(exeDir).absoluteFilePath());
    for (const char* root : {"/usr", "/bin", "/sbin"}) {
        const QString r = QString::fromLatin1(root);
        if (path == r || path.startsWith(r + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

QString ProgramFolder()
{
    QString& folder = StoredProgramFolder();
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = ProgramFolderForExecutable(QCoreApplication::applicationDirPath());
    return folder;
}

void SetProgramFolder(const QString& folder)
{
    StoredProgramFolder() = folder.trimmed().isEmpty()
        ? QString()
        : AdjustTrailingBackslash(folder, AddTrailingSeparator);
}

QString ProgramFolderForExecutable(const QString& exeDir)
{
    const QFileInfo exeFolder(exeDir);
    if (exeFolder.isDir() && exeFolder.isWritable() && !IsSystemFolder(exeDir))
        return AdjustTrailingBackslash(exeDir, AddTrailingSeparator);

    const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataRoot.isEmpty()) // no home folder to fall back on: stay beside the executable
        return AdjustTrailingBackslash(exeDir, AddTrailingSeparator);
    const QString userFolder = QDir(dataRoot).filePath(UserDataFolderName);
    QDir().mkpath(userFolder); // a failure shows later, when the database is created
    return AdjustTrailingBackslash(userFolder, AddTrailingSeparator);
}

} // namespace mox
