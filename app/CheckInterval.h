#pragma once
// The check interval: how often the automatic processing pass runs.
#include <optional>

namespace mox {

class TdmFIB;

// Used when the settings row gives no usable interval.
constexpr int kDefaultCheckIntervalMs = 10 * 60 * 1000;

// CHECKINT of the settings row, read in TransRead and rolled back; empty
// when there is no row, the value is null, or the read fails.
std::optional<int> ReadCheckInterval(TdmFIB& dm);

// The timer interval for a CHECKINT in minutes: 10 minutes when it is
// missing, zero or negative; at most the longest interval a timer takes
// (about 24 days).
int CheckTimerIntervalMs(std::optional<int> minutes);

} // namespace mox
