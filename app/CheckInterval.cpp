/*
 * Reads the stored check interval in minutes and turns it into a timer period in milliseconds,
 * falling back to the ten-minute default.
 */
#include "CheckInterval.h"

#include "Query.h"
#include "TdmFIB.h"

#include <limits>

namespace mox {

std::optional<int> ReadCheckInterval(TdmFIB& dm)
{
    std::optional<int> minutes;
    try {
        dm.TransRead.ensureStarted();
        Query q(dm.dbFBAuto, dm.TransRead);
        q.setSql(QStringLiteral("SELECT CHECKINT FROM TBLSETUP"));
        q.exec();
        // Only the first row is read.
        if (q.next() && !q.field(0).isNull())
            minutes = q.field(0).asInteger();
    } catch (...) {
        // An unreadable interval gives the default one; nothing is shown.
        minutes.reset();
    }
    dm.TransRead.rollbackQuietly();
    return minutes;
}

int CheckTimerIntervalMs(std::optional<int> minutes)
{
    if (!minutes || *minutes <= 0)
        return kDefaultCheckIntervalMs;
    // The 64-bit product cannot overflow: 40000 minutes is 2,400,000,000 ms, which is clamped to
    // INT_MAX.
    const qint64 ms = static_cast<qint64>(*minutes) * 60 * 1000;
    return static_cast<int>(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

} // namespace mox
