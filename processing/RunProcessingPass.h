#pragma once
// One whole pass without a window, as the pass window runs it: load the
// auto-responders, run both phases, write the log file under the given
// program folder. For tests and benchmarks; the window uses the same steps.
#include "PassLog.h"
#include "PassObserver.h"
#include "ProcessingOptions.h"

#include <QList>
#include <QString>

namespace mox {

struct PassResult {
    QList<LogLine> lines;
    QString logFile;      // the file written; empty when writing failed
    QString logFileError; // why it could not be written
    // Another pass was running on the database; this one did nothing.
    bool alreadyRunning = false;
};

// Some step of the pass reported an error (an "ERR" line).
bool HasErrorLines(const QList<LogLine>& lines);

// Runs over the data module's connection.
PassResult RunProcessingPass(const QString& programFolder, PassObserver& observer,
                             const ProcessingOptions& options = {});

// The end of every pass: the log file of its lines under programFolder.
void SavePassLog(const QString& programFolder, PassResult& result);

} // namespace mox
