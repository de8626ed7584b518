#pragma once
// How many people a pass subscribed, removed and registered as bounced, and
// the one-line summary the tray shows of it ("2 new subscribers, 1 bounce").
#include "PassObserver.h"

#include <QString>

namespace mox {

struct PassCounts {
    int subscribed = 0;
    int removed = 0;
    int bounced = 0;

    void add(PassOutcome outcome);
    bool empty() const { return subscribed == 0 && removed == 0 && bounced == 0; }
    friend bool operator==(const PassCounts&, const PassCounts&) = default;
};

// Only the kinds that happened, in the order subscribers, removals,
// bounces; empty when nothing happened.
QString PassCountsSummary(const PassCounts& counts);

} // namespace mox
