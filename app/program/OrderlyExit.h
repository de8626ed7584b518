#pragma once
// Ends the program the way Exit does when the request comes from outside
// (a signal), whatever is open at the moment. Windows open over the main
// window are closed first, one at a time from the event loop: the pass
// window takes that as an abort and closes once its current step is done;
// other dialogs are cancelled. When nothing is open any more, the exit
// routine runs.
#include <QObject>
#include <QTimer>

#include <functional>

namespace mox {

class OrderlyExit : public QObject {
    Q_OBJECT
public:
    explicit OrderlyExit(std::function<void()> exitRoutine, QObject* parent = nullptr);

    // Starts the exit; asking again while it runs changes nothing.
    void request();
    bool requested() const { return requested_; }

private:
    void step();

    std::function<void()> exitRoutine_;
    QTimer steps_;
    bool requested_ = false;
};

} // namespace mox
