#pragma once
// The status bar's countdown to the next check ("hh:nn:ss"). Given an end
// time it counts down from it and stops at zero; without one it counts up
// from zero.
#include <QElapsedTimer>
#include <QLabel>

class QTimer;

namespace mox {

// The text shown elapsedMs after the start: the time left until endSeconds
// when endSeconds > 0 (never below zero), otherwise the time elapsed.
// Seconds are whole seconds begun, so a fresh countdown of an hour shows
// "01:00:00" for its first second.
QString CountdownText(qint64 elapsedMs, qint64 endSeconds);

class CountdownDisplay : public QLabel {
    Q_OBJECT
public:
    explicit CountdownDisplay(QWidget* parent = nullptr);

    // The end time in minutes; 0 means none (count up). The total must stay
    // below 24 hours: a longer or negative time is refused, leaving no end
    // time, and false is returned.
    bool setEndTime(int minutes);
    bool countsDown() const { return endSeconds_ > 0; }

    // Starts from zero, or goes on from where stop() left it.
    void start();
    void stop();
    // Back to zero; a running display keeps running.
    void reset();
    bool running() const;

private:
    void refresh();

    QTimer* ticker_;
    QElapsedTimer clock_;
    qint64 stoppedAtMs_ = 0;
    qint64 endSeconds_ = 0;
};

} // namespace mox
