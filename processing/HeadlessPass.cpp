#include "HeadlessPass.h"

#include "PassObserver.h"
#include "ProcessingPass.h"
#include "RunProcessingPass.h"
#include "TdmFIB.h"

#include <QDir>
#include <QFile>

namespace mox {

// Prints each line as it is written and hands the pass to whoever aborts it.
class HeadlessPass::Printer : public PassObserver {
public:
    explicit Printer(HeadlessPass& owner) : owner_(owner) {}

    void passStarted(ProcessingPass& pass) override
    {
        pass_ = &pass;
        if (owner_.abortRequested_)
            pass.RequestAbort();
    }
    void lineAdded(const LogLine& line) override
    {
        owner_.out_ << line.text << '\n';
        owner_.out_.flush();
    }
    void keepResponsive() override
    {
        if (owner_.keepResponsive)
            owner_.keepResponsive();
    }
    void abort()
    {
        if (pass_)
            pass_->RequestAbort();
    }
    void passEnded() { pass_ = nullptr; }

private:
    HeadlessPass& owner_;
    ProcessingPass* pass_ = nullptr;
};

HeadlessPass::HeadlessPass(const QString& programFolder, QTextStream& out, QTextStream& err, ProcessingOptions options)
    : programFolder_(programFolder), out_(out), err_(err), options_(options), printer_(std::make_unique<Printer>(*this))
{
}

HeadlessPass::~HeadlessPass() = default;

bool HeadlessPass::open()
{
    DataModuleDialogs dialogs;
    // No question: without a database a pass has nothing to do, and the
    // desktop program is where one is created.
    QString problem;
    dialogs.inform = [&problem](const QString&, const QString& content) { problem = content; };
    dm_ = std::make_unique<TdmFIB>(programFolder_, dialogs);
    const QString path = dm_->DatabasePath();
    if (!QFile::exists(path)) {
        err_ << "There is no database at " << QDir::toNativeSeparators(path)
             << ". Start Mox Auto Responder once to create it.\n";
        err_.flush();
        dm_.reset();
        return false;
    }
    if (!dm_->DataModuleCreate()) {
        err_ << "The database " << QDir::toNativeSeparators(path) << " could not be opened: ";
        // The desktop copy shares the file; only an engine that holds it
        // alone (an older copy, a database tool) keeps a pass out.
        if (problem == AlreadyRunningMessage())
            err_ << "another program holds it for itself (an older copy of Mox Auto Responder or a database "
                    "tool). The pass can run once that program has closed it.\n";
        else
            err_ << QString(problem).replace(QLatin1Char('\r'), QLatin1Char(' ')) << '\n';
        err_.flush();
        dm_.reset();
        return false;
    }
    return true;
}

int HeadlessPass::run()
{
    if (!dm_)
        return kHeadlessNoDatabase;
    PassResult result = RunProcessingPass(programFolder_, *printer_, options_);
    printer_->passEnded();
    int exit = kHeadlessDone;
    if (!result.alreadyRunning && HasErrorLines(result.lines))
        exit = kHeadlessErrors;
    if (!result.logFileError.isEmpty()) {
        err_ << result.logFileError << '\n';
        exit = kHeadlessErrors;
    }
    if (abortRequested_ && !result.alreadyRunning) {
        err_ << "The pass was stopped before its end.\n";
        exit = kHeadlessErrors;
    }
    err_.flush();
    return exit;
}

void HeadlessPass::requestAbort()
{
    abortRequested_ = true;
    printer_->abort();
}

} // namespace mox
