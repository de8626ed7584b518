/*
 * Prepares the embedded engine's environment. It sets a per-account lock folder in FIREBIRD_LOCK.
 * When the build names an installed root and FIREBIRD is unset, it also builds a private root
 * under the user's cache folder and points FIREBIRD at it. The private root links the installed
 * entries, holds copies of the intl files and has its own firebird.conf that includes the
 * installed one. Each helper checks what is already there and rewrites only what differs.
 */
#include "EmbeddedEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace mox::fb {

namespace {

const QString kConfigName = QStringLiteral("firebird.conf");
const QString kIntlFolder = QStringLiteral("intl");

QString CleanFolder(const QString& folder)
{
    return QDir::cleanPath(folder);
}

// A link at path to target, replacing a link that points elsewhere. Another
// process making the same link at the same moment is no failure.
bool EnsureLink(const QString& target, const QString& path)
{
    // An existing file, or a link pointing elsewhere (even a dangling one, which exists() reports
    // as absent), is removed before linking.
    const QFileInfo current(path);
    if (current.isSymLink() && current.symLinkTarget() == QFileInfo(target).absoluteFilePath())
        return true;
    if (current.exists() || current.isSymLink())
        QFile::remove(path);
    if (QFile::link(target, path))
        return true;
    // After a failed link the path is checked again, and a link to the same target made meanwhile
    // counts as success.
    const QFileInfo made(path);
    return made.isSymLink() && made.symLinkTarget() == QFileInfo(target).absoluteFilePath();
}

// A copy of source at path, replaced (never half written) when the source
// has changed since, e.g. after an update of the engine.
bool EnsureCopy(const QString& source, const QString& path)
{
    const QFileInfo from(source);
    const QFileInfo to(path);
    // The copy counts as current when it is a regular file of the source's size and at least as
    // new; a link left at the path is replaced by a real file.
    if (to.exists() && !to.isSymLink() && to.size() == from.size() && to.lastModified() >= from.lastModified())
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // QSaveFile writes to a temporary file and only replaces the path on commit, so a failed copy
    // leaves the old file whole.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = in.readAll();
    return out.write(bytes) == bytes.size() && out.commit();
}

bool EnsureText(const QString& path, const QByteArray& text)
{
    QFile current(path);
    // The file is rewritten only when its content differs, so unchanged runs leave it alone.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text)
        return true;
    current.close();
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit();
}

} // namespace

QString EngineUserFolder()
{
    QString home;
    // The home folder comes from the account database rather than the environment; Qt's home path
    // is used only when the account has none.
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir && *account->pw_dir)
        home = QFile::decodeName(account->pw_dir);
    if (home.isEmpty())
        home = QDir::homePath();
    return home + QStringLiteral("/.cache/mox-autoresponder");
}

QString SharedEngineConfig(const QString& installedRoot)
{
    return QStringLiteral("# Made by Mox Auto Responder: the installed settings, with the database\n"
                          "# file shared between the program's processes.\n"
                          "include %1\n"
                          "ServerMode = SuperClassic\n"
                          // The page cache of the default mode, now per connection.
                          "DefaultDbCachePages = 2048\n")
        .arg(CleanFolder(installedRoot) + QLatin1Char('/') + kConfigName);
}

bool MakeSharedEngineRoot(const QString& installedRoot, const QString& folder)
{
    const QDir installed(installedRoot);
    // Both firebird.conf and the intl folder must exist in the installed root, or nothing is made.
    if (installedRoot.isEmpty() || !installed.exists(kConfigName) || !installed.exists(kIntlFolder))
        return false;
    if (!QDir().mkpath(folder + QLatin1Char('/') + kIntlFolder))
        return false;
    const QFileInfoList entries = installed.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // The config and intl are skipped because the private root holds its own versions of them.
        if (name == kConfigName || name == kIntlFolder)
            continue;
        if (!EnsureLink(entry.absoluteFilePath(), folder + QLatin1Char('/') + name))
            return false;
    }
    const QDir intl(installed.filePath(kIntlFolder));
    for (const QFileInfo& entry : intl.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (!EnsureCopy(entry.absoluteFilePath(), folder + QLatin1Char('/') + kIntlFolder + QLatin1Char('/') + entry.fileName()))
            return false;
    }
    return EnsureText(folder + QLatin1Char('/') + kConfigName, SharedEngineConfig(installedRoot).toUtf8());
}

void PrepareEmbeddedEngine()
{
    const QString base = EngineUserFolder();
    // An existing FIREBIRD_LOCK is kept; otherwise the lock folder is created under the user
    // folder and set.
    if (!std::getenv("FIREBIRD_LOCK")) {
        const QString lockFolder = base + QStringLiteral("/firebird-lock");
        QDir().mkpath(lockFolder);
        ::setenv("FIREBIRD_LOCK", QFile::encodeName(lockFolder).constData(), 1);
    }
    // A root chosen by whoever started the program is kept as it is.
    if (std::getenv("FIREBIRD"))
        return;
#ifdef MOX_FIREBIRD_ROOT
    const QString root = base + QStringLiteral("/firebird-root");
    // If building the root fails, FIREBIRD stays unset and the engine uses its default root.
    if (MakeSharedEngineRoot(QStringLiteral(MOX_FIREBIRD_ROOT), root))
        ::setenv("FIREBIRD", QFile::encodeName(root).constData(), 1);
#endif
}

} // namespace mox::fb
