#pragma once
// The due date of the next message of a sequence.
#include <QDate>

namespace mox {

// DELAY codes of a sequence message: 0 none, 1..7 the next Sunday..Saturday,
// 8..38 the 1st..31st of a month.
constexpr int FirstWeekdayDelay = 1;
constexpr int LastWeekdayDelay = 7;
constexpr int FirstMonthDayDelay = 8;
constexpr int LastMonthDayDelay = 38;

// The due date of a sequence message with the given FOLLOWWHEN (days after
// baseDate) and DELAY code. Without such a message the date is today. A
// weekday code moves the date forward to that weekday (a date already on it
// stays); a day-of-month code takes that day in the month of the date, or in
// the first later month that has it, but never a day before today. A DELAY
// outside 0..38 counts as 0, since no month could ever satisfy it.
QDate FollowUpDateFrom(QDate today, QDate baseDate, bool messageExists, int followWhen, int delay);

// The same with today as the base date, as every sending caller uses it.
QDate FollowUpDateFrom(QDate today, bool messageExists, int followWhen, int delay);

} // namespace mox
