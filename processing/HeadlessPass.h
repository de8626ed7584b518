#pragma once
// One processing pass without a display, for a timer or cron: opens the
// program folder's database (never creates it), runs the pass as the pass
// window does, prints every log line as it is written (the text the log file
// keeps), saves the log file, and tells the outcome as an exit code.
#include "ProcessingOptions.h"

#include <QString>
#include <QTextStream>

#include <functional>
#include <memory>

namespace mox {

class TdmFIB;
class ProcessingPass;

enum HeadlessExit : int {
    // Every auto-responder was processed, or another pass was running and
    // this one did nothing.
    kHeadlessDone = 0,
    // Some step reported an error (an "ERR" line), the log file could not
    // be written, or the pass was stopped before its end.
    kHeadlessErrors = 1,
    // No database, or it could not be opened.
    kHeadlessNoDatabase = 2,
};

class HeadlessPass {
public:
    // programFolder as ProgramFolder has it; log lines go to out, what went
    // wrong to err.
    HeadlessPass(const QString& programFolder, QTextStream& out, QTextStream& err, ProcessingOptions options = {});
    ~HeadlessPass();
    HeadlessPass(const HeadlessPass&) = delete;
    HeadlessPass& operator=(const HeadlessPass&) = delete;

    // Opens the database; false, after saying why on err, when there is none
    // or it cannot be opened.
    bool open();
    // Runs the pass over the opened database; the exit code.
    int run();
    // Stops the pass as its window's Abort button does (the auto-responder
    // in hand ends, no other starts, the log file is still written). Safe
    // at any moment, also before run().
    void requestAbort();

    // Called while the pass waits or after each line: the place to handle
    // pending events (e.g. a termination signal).
    std::function<void()> keepResponsive;

private:
    class Printer;

    QString programFolder_;
    QTextStream& out_;
    QTextStream& err_;
    ProcessingOptions options_;
    std::unique_ptr<TdmFIB> dm_;
    std::unique_ptr<Printer> printer_;
    bool abortRequested_ = false;
};

} // namespace mox
