/*
 * Holds what every step of a pass shares and gives it behaviour: AddStatus appends a line and
 * hands it to the observer, sessionHooks gives mail sessions callbacks into that same log and
 * abort flag, and pause waits while keeping the observer responsive.
 */
#include "PassContext.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace mox {

PassContext::PassContext(TdmFIB& dm, PassObserver& observer, ProcessingOptions options)
    : fibTransAR(dm.dbFBAuto, TransactionKind::ReadCommittedWait),
      FIBTransEmail(dm.dbFBAuto, TransactionKind::ReadCommittedWait),
      sendRecordTrans(dm.dbFBAuto, TransactionKind::ReadCommittedWait),
      dm_(dm),
      observer_(observer),
      options_(options),
      mailClients_(options.mailClients ? *options.mailClients : RealMailClients())
{
}

void PassContext::AddStatus(const QString& label, const LogText& text)
{
    lines_.append(StatusLine(label, text));
    // The observer gets the stored line only after it is in the list, so lines() already includes
    // it.
    observer_.lineAdded(lines_.last());
    observer_.keepResponsive();
}

MailSessionHooks PassContext::sessionHooks()
{
    MailSessionHooks hooks;
    hooks.progress = [this](const QString& label, const QString& text) { AddStatus(label, LogText::Text(text)); };
    // Keeps the window alive, and lets its Abort stop a command that waits.
    hooks.abort = [this] {
        observer_.keepResponsive();
        return abortRequested_;
    };
    hooks.timeouts = options_.timeouts;
    return hooks;
}

void PassContext::pause()
{
    QDeadlineTimer deadline(options_.pause);
    // A do-while, so even a zero pause lets the observer handle events once; each sleep is at most
    // 20 ms, so a 1000 ms pause takes about fifty turns.
    do {
        observer_.keepResponsive();
        const qint64 left = deadline.remainingTime();
        if (left > 0)
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 20)));
    } while (!deadline.hasExpired());
}

} // namespace mox
