/*
 * A label whose text is refreshed once a second by CountdownText. The text comes from an
 * elapsed-time clock plus an amount saved at each stop. The one-second QTimer only drives the
 * repaints, while the time itself comes from QElapsedTimer, so a late or missed tick does not skew
 * the time shown.
 */
#include "CountdownDisplay.h"

#include <QTimer>

namespace mox {

namespace {
constexpr qint64 kDaySeconds = 24 * 60 * 60;
} // namespace

QString CountdownText(qint64 elapsedMs, qint64 endSeconds)
{
    const qint64 elapsedSeconds = std::max<qint64>(0, elapsedMs) / 1000;
    // Example: 61,500 ms into a one-hour countdown gives 61 seconds, so 3539 are shown as
    // 00:58:59. Hours are not wrapped at 24.
    const qint64 shown = endSeconds > 0 ? std::max<qint64>(0, endSeconds - elapsedSeconds) : elapsedSeconds;
    return QStringLiteral("%1:%2:%3")
        .arg(shown / 3600, 2, 10, QLatin1Char('0'))
        .arg(shown / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(shown % 60, 2, 10, QLatin1Char('0'));
}

CountdownDisplay::CountdownDisplay(QWidget* parent) : QLabel(parent), ticker_(new QTimer(this))
{
    ticker_->setInterval(1000);
    connect(ticker_, &QTimer::timeout, this, &CountdownDisplay::refresh);
    setTextFormat(Qt::PlainText);
    refresh();
}

bool CountdownDisplay::setEndTime(int minutes)
{
    // The cast comes before the multiplication so a huge minutes value cannot overflow int. 1439
    // minutes is the longest time accepted.
    const qint64 seconds = static_cast<qint64>(minutes) * 60;
    const bool accepted = seconds >= 0 && seconds < kDaySeconds;
    endSeconds_ = accepted ? seconds : 0;
    refresh();
    return accepted;
}

void CountdownDisplay::start()
{
    if (running())
        return;
    // The clock measures from a point stoppedAtMs_ in the past, so a stopped
    // display goes on from where it stood.
    clock_.start();
    ticker_->start();
    refresh();
}

void CountdownDisplay::stop()
{
    if (!running())
        return;
    // Running time is folded into stoppedAtMs_ and the clock invalidated, so refresh reads only
    // the stored amount.
    stoppedAtMs_ += clock_.elapsed();
    clock_.invalidate();
    ticker_->stop();
    refresh();
}

void CountdownDisplay::reset()
{
    stoppedAtMs_ = 0;
    // Only a running clock restarts, so a stopped display stays stopped, now at zero.
    if (clock_.isValid())
        clock_.restart();
    refresh();
}

bool CountdownDisplay::running() const
{
    return ticker_->isActive();
}

void CountdownDisplay::refresh()
{
    const qint64 elapsed = stoppedAtMs_ + (clock_.isValid() ? clock_.elapsed() : 0);
    setText(CountdownText(elapsed, endSeconds_));
    // A countdown stops at zero.
    if (endSeconds_ > 0 && elapsed / 1000 >= endSeconds_ && running()) {
        // The time is pinned to the exact end, so a later start() stops again at once; reset() is
        // needed first.
        stoppedAtMs_ = endSeconds_ * 1000;
        clock_.invalidate();
        ticker_->stop();
    }
}

} // namespace mox
