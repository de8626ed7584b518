/*
 * Lines are gathered in arrived_ and moved into the model in one batch when a single-shot timer
 * fires, so a burst of lines costs one append and one scroll. Separately, keepResponsive uses
 * sinceEvents_ to decide whether enough time has passed to handle window events again.
 */
#include "LiveLog.h"

#include "LogLineDelegate.h"
#include "PassLogModel.h"

#include <QApplication>
#include <QListView>

namespace mox {

namespace {
constexpr int ShowLinesMs = 200;
constexpr qint64 EventsMs = 50;
} // namespace

LiveLog::LiveLog(QListView* view) : QObject(view), view_(view), model_(new PassLogModel(this))
{
    view_->setModel(model_);
    view_->setItemDelegate(new LogLineDelegate(view_));
    // Lines differ in width and multi-line error texts in height; each is
    // measured once and its size kept in the model.
    view_->setUniformItemSizes(false);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    showTimer_.setSingleShot(true);
    showTimer_.setInterval(ShowLinesMs);
    connect(&showTimer_, &QTimer::timeout, this, &LiveLog::showArrived);
}

void LiveLog::add(const LogLine& line)
{
    arrived_.append(line);
    // A running timer is not restarted, so a steady stream of lines still shows every 200 ms
    // instead of waiting for a pause.
    if (!showTimer_.isActive())
        showTimer_.start();
}

void LiveLog::showArrived()
{
    // showArrived may also be called directly; stopping the timer prevents a second, empty call.
    showTimer_.stop();
    if (arrived_.isEmpty())
        return;
    model_->append(arrived_);
    arrived_.clear();
    const QModelIndex last = model_->index(model_->rowCount() - 1);
    view_->setCurrentIndex(last);
    view_->scrollTo(last);
}

void LiveLog::clear()
{
    showTimer_.stop();
    arrived_.clear();
    // The fresh model is set on the view before the old one is deleted, so the view never points
    // at a deleted model.
    auto* fresh = new PassLogModel(this);
    view_->setModel(fresh);
    delete model_;
    model_ = fresh;
}

void LiveLog::keepResponsive()
{
    // An invalid timer means events were never handled, so the first call always handles them.
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < EventsMs)
        return;
    handleEvents();
}

void LiveLog::handleEvents()
{
    QCoreApplication::processEvents();
    sinceEvents_.start();
}

void ShowBusyCursor(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace mox
