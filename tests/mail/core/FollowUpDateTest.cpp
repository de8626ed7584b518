/*
 * Tests FollowUpDateFrom, which gives a follow-up's due date from today, a base date, whether the
 * message exists, a number of days and a DELAY code. The cases show DELAY 1 to 7 naming a weekday
 * (1 Sunday, 2 Monday, 4 Wednesday, 7 Saturday) and 8 to 38 a day of the month (8 the 1st, 19 the
 * 12th, 38 the 31st). The date is the first such day not before today, skipping months too short
 * to have it. Any other DELAY gives base plus the days.
 */
#include "FollowUpDate.h"

#include <gtest/gtest.h>

namespace mox {
namespace {

struct FollowUpCase {
    const char* name;
    QDate today;
    QDate base;
    // false makes the due date today, whatever the other fields hold.
    bool messageExists;
    int followWhen;
    int delay;
    QDate expected;
};

// Wednesday 10 June 2026.
const QDate Wed10Jun2026(2026, 6, 10);

TEST(FollowUpDateFrom, DueDatesOfTheSequence)
{
    const FollowUpCase cases[] = {
        // Examples with today = base = Wednesday 10 June 2026.
        {"no wait", Wed10Jun2026, Wed10Jun2026, true, 0, 0, QDate(2026, 6, 10)},
        {"three days", Wed10Jun2026, Wed10Jun2026, true, 3, 0, QDate(2026, 6, 13)},
        {"Wednesday on a Wednesday stays", Wed10Jun2026, Wed10Jun2026, true, 0, 4, QDate(2026, 6, 10)},
        {"next Monday", Wed10Jun2026, Wed10Jun2026, true, 0, 2, QDate(2026, 6, 15)},
        {"12th before base+3 but not past", Wed10Jun2026, Wed10Jun2026, true, 3, 19, QDate(2026, 6, 12)},
        {"1st already past goes to next month", Wed10Jun2026, Wed10Jun2026, true, 0, 8, QDate(2026, 7, 1)},
        {"31st of July", Wed10Jun2026, Wed10Jun2026, true, 25, 38, QDate(2026, 7, 31)},

        {"no such message is due today", Wed10Jun2026, Wed10Jun2026, false, 5, 3, Wed10Jun2026},
        {"Saturday on a Saturday stays", QDate(2026, 6, 13), QDate(2026, 6, 13), true, 0, 7, QDate(2026, 6, 13)},
        {"Saturday from a Sunday is six days on", QDate(2026, 6, 14), QDate(2026, 6, 14), true, 0, 7, QDate(2026, 6, 20)},
        {"Sunday from a Saturday", QDate(2026, 6, 13), QDate(2026, 6, 13), true, 0, 1, QDate(2026, 6, 14)},
        {"29th in January of a common year", QDate(2027, 1, 15), QDate(2027, 1, 15), true, 0, 36, QDate(2027, 1, 29)},
        {"29th skips February of a common year", QDate(2027, 2, 5), QDate(2027, 2, 5), true, 0, 36, QDate(2027, 3, 29)},
        {"29th of February in a leap year", QDate(2028, 2, 5), QDate(2028, 2, 5), true, 0, 36, QDate(2028, 2, 29)},
        {"31st skips April", QDate(2026, 4, 2), QDate(2026, 4, 2), true, 0, 38, QDate(2026, 5, 31)},
        {"31st from the 31st stays", QDate(2026, 5, 31), QDate(2026, 5, 31), true, 0, 38, QDate(2026, 5, 31)},
        {"1st over the year end", QDate(2026, 12, 20), QDate(2026, 12, 20), true, 0, 8, QDate(2027, 1, 1)},
        {"base in the past: compared with today", Wed10Jun2026, QDate(2026, 5, 1), true, 0, 8, QDate(2026, 7, 1)},
        {"no DELAY: base + days even when before today", Wed10Jun2026, QDate(2026, 5, 1), true, 0, 0, QDate(2026, 5, 1)},
        {"DELAY above 38 counts as none", Wed10Jun2026, Wed10Jun2026, true, 3, 39, QDate(2026, 6, 13)},
        {"DELAY far above 38 counts as none", Wed10Jun2026, Wed10Jun2026, true, 0, 1000, Wed10Jun2026},
        {"negative DELAY counts as none", Wed10Jun2026, Wed10Jun2026, true, 2, -1, QDate(2026, 6, 12)},
    };
    // Example: the 12th case starts on Wednesday 10 June, where base plus 3 days would be 13 June.
    // DELAY 19 still gives 12 June, since that day is not before today.
    for (const FollowUpCase& c : cases) {
        EXPECT_EQ(FollowUpDateFrom(c.today, c.base, c.messageExists, c.followWhen, c.delay), c.expected)
            << c.name;
        // The form without a base date is checked only where today and base agree, since it must
        // then give the same date.
        if (c.today == c.base) {
            EXPECT_EQ(FollowUpDateFrom(c.today, c.messageExists, c.followWhen, c.delay), c.expected)
                << c.name << " (base date today)";
        }
    }
}

} // namespace
} // namespace mox
