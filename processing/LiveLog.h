#pragma once
// The log a running pass or mailing shows in its window. Lines that arrive
// are kept and moved into the list at most every 200 ms, the newest then
// current; window events are handled at most every 50 ms. Painting and event
// handling cost far more than a log line: doing them for every line once
// made a pass sixty times slower than the pass without its window.
#include "PassLog.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

class QListView;

namespace mox {

class PassLogModel;

class LiveLog : public QObject {
public:
    // Shows its model in `view` with the log line delegate.
    explicit LiveLog(QListView* view);

    void add(const LogLine& line);
    // Moves the lines that arrived into the list and follows the last one.
    void showArrived();
    // An empty list, for a new run.
    void clear();

    // Handles window events unless that was done less than 50 ms ago.
    void keepResponsive();
    // Handles window events now.
    void handleEvents();

private:
    QListView* view_;
    PassLogModel* model_;
    QList<LogLine> arrived_;
    QTimer showTimer_;
    QElapsedTimer sinceEvents_;
};

// The wait cursor while the engine waits on a server or the database.
void ShowBusyCursor(bool busy);

} // namespace mox
