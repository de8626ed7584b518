// "moxautoresponder --process" as a timer runs it: the whole process over a
// database with no auto-responders (start, open, pass lock, log file), alone
// and while another process has the database open; and the pass lock itself.
#include "BenchSupport.h"
#include "PassLock.h"
#include "TdmFIB.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace mox;
using namespace mox::bench;

namespace {

double MedianProcessMs(const QString& folder, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        // Merged channels let the failure message below carry both output streams of the pass.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The watch starts before start(), so each time includes launching the process.
        Stopwatch watch;
        p.start(QStringLiteral(MOX_PROGRAM_BINARY), {QStringLiteral("--process"), QStringLiteral("--folder"), folder});
        // A pass that takes longer than 60 s or exits nonzero makes the whole figure -1.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "the pass failed: %s\n", p.readAll().constData());
            return -1;
        }
        times.push_back(watch.ms());
    }
    std::sort(times.begin(), times.end());
    // Middle of the sorted times: with 7 runs, index 3, the fourth.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    {
        DataModuleDialogs dialogs;
        dialogs.ask = [](const QString&, const QString&) { return 6; };
        TdmFIB maker(folder, dialogs);
        if (!maker.DataModuleCreate())
            return 1;
    }
    constexpr int kRuns = 7;
    figure("headless pass, no auto-responders, whole process (median)", MedianProcessMs(folder, kRuns), "ms");

    // This data module stays open through the second figure and the lock loop.
    TdmFIB desktop(folder, {});
    if (!desktop.DataModuleCreate())
        return 1;
    figure("the same while another process has the database open", MedianProcessMs(folder, kRuns), "ms");

    constexpr int kLocks = 500;
    Stopwatch watch;
    for (int i = 0; i < kLocks; ++i) {
        // Each lock lives for one iteration only; a failed tryAcquire ends the run with status 1.
        PassLock lock(desktop.dbFBAuto);
        if (!lock.tryAcquire())
            return 1;
    }
    figure("pass lock taken and released", watch.ms() * 1000.0 / kLocks, "us");
    return 0;
}
