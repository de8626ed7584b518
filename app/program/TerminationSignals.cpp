/*
 * Turns the three termination signals into a Qt signal. The signals are blocked, then read as
 * records from a signalfd, whose readiness a socket notifier reports in the event loop.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include <sys/signalfd.h>
#include <unistd.h>

namespace mox {

namespace {

sigset_t TerminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, signalNumber);
    return set;
}

} // namespace

void TerminationSignals::blockInAllThreads()
{
    const sigset_t set = TerminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // Blocked again here because a signalfd only sees signals that stay blocked; an unblocked one
    // would take its default action instead.
    blockInAllThreads();
    const sigset_t set = TerminationSet();
    descriptor_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (descriptor_ < 0)
        throw std::runtime_error(std::string("The program cannot receive signals: ") + std::strerror(errno));
    notifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals()
{
    notifier_.reset();
    ::close(descriptor_);
}

void TerminationSignals::readPending()
{
    signalfd_siginfo info;
    // The descriptor is non-blocking, so the loop drains every queued record and stops instead of
    // waiting.
    while (::read(descriptor_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        emit received(static_cast<int>(info.ssi_signo));
}

} // namespace mox
