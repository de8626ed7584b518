#pragma once
// The log file a pass leaves behind: "Logs/arlog_<yyyymmddhhnnss>.txt" under
// the program folder; a mailing writes its "Logs/Sendlog_..." the same way.
#include "PassLog.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace mox {

// "Logs/" + prefix + local time as yyyymmddhhnnss + ".txt", under programFolder.
QString LogFilePath(const QString& programFolder, const QString& prefix, const QDateTime& when);
// The pass's: prefix "arlog_".
QString PassLogFilePath(const QString& programFolder, const QDateTime& when);

// Writes every line followed by CR LF (a line break inside a line becomes CR
// LF as well), as UTF-8, replacing a file of the same name; the folder is
// created when missing. Returns the file's path; throws std::runtime_error
// with the reason when the file cannot be written.
QString WriteLogFile(const QString& programFolder, const QString& prefix, const QList<LogLine>& lines,
                     const QDateTime& when = QDateTime::currentDateTime());
// The pass's: prefix "arlog_".
QString WritePassLog(const QString& programFolder, const QList<LogLine>& lines,
                     const QDateTime& when = QDateTime::currentDateTime());

} // namespace mox
