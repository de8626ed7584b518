/*
 * Adds FOLLOWWHEN days to a base date, then lets a DELAY code move the result to a weekday or to a
 * day of a month.
 */
#include "FollowUpDate.h"

namespace mox {
namespace {

// Sunday 1 .. Saturday 7, the numbering of the weekday codes.
int sundayBasedWeekday(QDate date)
{
    // Qt numbers Monday 1 .. Sunday 7. Modulo 7 plus one maps Sunday 7 to 1, Monday 1 to 2 and
    // Saturday 6 to 7.
    return date.dayOfWeek() % 7 + 1;
}

QDate nextWeekday(QDate date, int wantedWeekday)
{
    int days = wantedWeekday - sundayBasedWeekday(date);
    // A Wednesday (4) wanting Monday (2) gives -2, which wraps to 5 days ahead. A date already on
    // the wanted weekday moves 0 days.
    if (days < 0)
        days += 7;
    return date.addDays(days);
}

void advanceMonth(int& year, int& month)
{
    if (++month > 12) {
        month = 1;
        ++year;
    }
}

// The wanted day in the month of date or a later month having it, not before today.
QDate nextDayOfMonth(QDate date, int day, QDate today)
{
    int year = date.year();
    int month = date.month();
    for (;;) {
        while (QDate(year, month, 1).daysInMonth() < day)
            advanceMonth(year, month);
        const QDate candidate(year, month, day);
        // Only today bounds the candidate. For a date of Jan 20, day 5 and today Jan 3, Jan 5 is
        // returned.
        if (candidate >= today)
            return candidate;
        advanceMonth(year, month);
    }
}

} // namespace

QDate FollowUpDateFrom(QDate today, QDate baseDate, bool messageExists, int followWhen, int delay)
{
    if (!messageExists)
        return today;
    const QDate result = baseDate.addDays(followWhen);
    if (!result.isValid())
        return result;
    if (delay >= FirstWeekdayDelay && delay <= LastWeekdayDelay)
        return nextWeekday(result, delay);
    if (delay >= FirstMonthDayDelay && delay <= LastMonthDayDelay)
        return nextDayOfMonth(result, delay - LastWeekdayDelay, today);
    return result;
}

QDate FollowUpDateFrom(QDate today, bool messageExists, int followWhen, int delay)
{
    return FollowUpDateFrom(today, today, messageExists, followWhen, delay);
}

} // namespace mox
