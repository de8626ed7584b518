#pragma once
// What a processing pass tells whoever shows it (the pass window, or a test):
// every log line as it is written, the auto-responder being worked on, and
// the moments to keep a window responsive.
#include "PassLog.h"

#include <QString>

namespace mox {

class ProcessingPass;

enum class AutoResponderState { Waiting, InProgress, Done };

// What a pass did to a person, told once per person it did it to.
enum class PassOutcome { Subscribed, Removed, Bounced };

class PassObserver {
public:
    virtual ~PassObserver() = default;

    // Before the first line; the observer may keep the pass to abort it.
    virtual void passStarted(ProcessingPass&) {}
    // After every log line.
    virtual void lineAdded(const LogLine&) {}
    // The title of the auto-responder being processed.
    virtual void titleChanged(const QString&) {}
    // An auto-responder (by its position in the pass's list) changed state.
    virtual void stateChanged(int /*item*/, AutoResponderState) {}
    // A subscription was stored, a subscriber removed, or a bounced address
    // entered in the register.
    virtual void personHandled(PassOutcome) {}
    // A mailbox is being worked on (true) or no longer (false).
    virtual void busyChanged(bool) {}
    // Called after every log line and state change, and repeatedly while a
    // mail client waits for its server or the pass pauses: the place to
    // handle pending window events.
    virtual void keepResponsive() {}
};

} // namespace mox
