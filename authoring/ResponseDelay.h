#pragma once
// The "Delay send until" choices of a message: DELAY 0 sends without delay,
// 1 to 7 wait for a weekday (Sunday first), 8 to 38 for day 1 to 31 of the
// month (value = day + 7). The texts are the ones stored forms and users
// know, trailing blanks and "23th" included.
#include <QString>
#include <QStringList>

namespace mox {

// The text of every DELAY value, index = value (0 to 38).
QStringList DelayTexts();

// The text of one value; empty outside 0 to 38.
QString DelayText(int delay);

} // namespace mox
