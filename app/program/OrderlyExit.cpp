#include "OrderlyExit.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace mox {

namespace {
// Often enough to be quick, seldom enough to let a window finish closing.
constexpr int kStepIntervalMs = 50;
} // namespace

OrderlyExit::OrderlyExit(std::function<void()> exitRoutine, QObject* parent)
    : QObject(parent), exitRoutine_(std::move(exitRoutine))
{
    steps_.setInterval(kStepIntervalMs);
    connect(&steps_, &QTimer::timeout, this, &OrderlyExit::step);
}

void OrderlyExit::request()
{
    if (requested_)
        return;
    requested_ = true;
    steps_.start();
    step();
}

void OrderlyExit::step()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // The pass window's reject() asks for an abort while the pass runs
        // and closes the window after it; every other dialog is cancelled.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    steps_.stop();
    if (exitRoutine_)
        exitRoutine_();
}

} // namespace mox
