#pragma once
// What a mailing tells whoever shows it (the send window, or a test): the
// pass's observer (every log line, the busy state, the moments to keep a
// window responsive), plus the failure that ends a run, which the window
// shows in a box under "ERROR".
#include "PassObserver.h"

#include <QString>

namespace mox {

class MailingObserver : public PassObserver {
public:
    // The message could not be built, the server could not be reached or
    // the attempt could not be recorded: the run ends after this.
    virtual void runFailed(const QString& /*message*/) {}
};

} // namespace mox
