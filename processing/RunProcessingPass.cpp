/*
 * Runs one pass without a window and turns it into a PassResult: the pass loads and then processes
 * the auto-responders, and its lines are written to a log file, where a write failure is recorded
 * instead of thrown.
 */
#include "RunProcessingPass.h"

#include "PassLogFile.h"
#include "ProcessingPass.h"

namespace mox {

PassResult RunProcessingPass(const QString& programFolder, PassObserver& observer, const ProcessingOptions& options)
{
    ProcessingPass pass(observer, options);
    pass.LoadAutoResponders();
    pass.ProcessAutoResponders();
    // logFile and logFileError start empty; SavePassLog then fills exactly one of them.
    PassResult result{pass.lines(), {}, {}, pass.AlreadyRunning()};
    SavePassLog(programFolder, result);
    return result;
}

bool HasErrorLines(const QList<LogLine>& lines)
{
    for (const LogLine& line : lines)
        if (line.text.startsWith(QLatin1String("ERR: ")))
            return true;
    return false;
}

void SavePassLog(const QString& programFolder, PassResult& result)
{
    try {
        result.logFile = WritePassLog(programFolder, result.lines);
    } catch (const std::exception& e) {
        result.logFileError = QString::fromUtf8(e.what());
    }
}

} // namespace mox
