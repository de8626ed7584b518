/*
 * Builds log file names and writes a pass's or a mailing's lines to such a file; both public
 * writers go through WriteLogFile, each with its own prefix.
 */
#include "PassLogFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

#include <stdexcept>

namespace mox {

namespace {

QString folderWithSlash(const QString& folder)
{
    // An empty folder stays empty, so the path is relative to the current directory; otherwise
    // exactly one slash joins the folder and "Logs".
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw std::runtime_error(QStringLiteral("The log file %1 could not be written: %2").arg(path, reason).toStdString());
}

const QString PassLogPrefix = QStringLiteral("arlog_");

} // namespace

QString LogFilePath(const QString& programFolder, const QString& prefix, const QDateTime& when)
{
    // Fourteen digits down to the second: two logs with the same prefix written in the same second
    // get one name, and the later one replaces the earlier.
    return folderWithSlash(programFolder) + QStringLiteral("Logs/") + prefix
        + when.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".txt");
}

QString PassLogFilePath(const QString& programFolder, const QDateTime& when)
{
    return LogFilePath(programFolder, PassLogPrefix, when);
}

QString WritePassLog(const QString& programFolder, const QList<LogLine>& lines, const QDateTime& when)
{
    return WriteLogFile(programFolder, PassLogPrefix, lines, when);
}

QString WriteLogFile(const QString& programFolder, const QString& prefix, const QList<LogLine>& lines,
                     const QDateTime& when)
{
    const QString path = LogFilePath(programFolder, prefix, when);
    const QString folder = folderWithSlash(programFolder) + QStringLiteral("Logs");
    if (!QDir().mkpath(folder))
        fail(path, QStringLiteral("the folder %1 cannot be created").arg(folder));

    // CR LF is tried before a lone CR, so an existing CR LF stays one break instead of becoming
    // two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QByteArray bytes;
    for (const LogLine& line : lines) {
        bytes += QString(line.text).replace(lineBreak, QStringLiteral("\r\n")).toUtf8();
        bytes += "\r\n";
    }
    // Written aside and renamed, so a failure never leaves half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(path, file.errorString());
    // A short write counts as a failure too; the temporary file is then dropped instead of
    // committed.
    if (file.write(bytes) != bytes.size() || !file.commit())
        fail(path, file.errorString());
    return path;
}

} // namespace mox
