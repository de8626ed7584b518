#pragma once
// SIGTERM, SIGINT and SIGHUP as events of the Qt event loop, never handled
// inside a signal handler.
//
// The signals are blocked in every thread from the start of main (call
// blockInAllThreads() before any thread exists), so that they never
// interrupt the database engine's threads and the engine's own handlers,
// installed when it loads, never run. Once the engine is loaded, this
// object reads them through a signalfd with a socket notifier and emits
// received() from the event loop; a signal sent before that waits, pending,
// until then.
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace mox {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Blocks the three signals in the calling thread, and so in every
    // thread it starts later.
    static void blockInAllThreads();

signals:
    void received(int signalNumber);

private:
    void readPending();

    int descriptor_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace mox
