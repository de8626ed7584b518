/*
 * Counts what a pass did to each person, one counter per outcome, and turns the counts into a
 * short summary line.
 */
#include "PassCounts.h"

#include <QStringList>

namespace mox {

void PassCounts::add(PassOutcome outcome)
{
    switch (outcome) {
    case PassOutcome::Subscribed:
        ++subscribed;
        break;
    case PassOutcome::Removed:
        ++removed;
        break;
    case PassOutcome::Bounced:
        ++bounced;
        break;
    }
}

namespace {

QString Counted(int n, const char* one, const char* many)
{
    // The singular is used only for exactly one: 1 gives "1 bounce", while 0 or 3 give the plural.
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

QString PassCountsSummary(const PassCounts& counts)
{
    QStringList parts;
    if (counts.subscribed > 0)
        parts += Counted(counts.subscribed, "new subscriber", "new subscribers");
    if (counts.removed > 0)
        parts += Counted(counts.removed, "removal", "removals");
    if (counts.bounced > 0)
        parts += Counted(counts.bounced, "bounce", "bounces");
    // Joined with a comma and a space: 1 subscriber and 3 removals give "1 new subscriber, 3
    // removals"; all counts at zero give an empty string.
    return parts.join(QStringLiteral(", "));
}

} // namespace mox
