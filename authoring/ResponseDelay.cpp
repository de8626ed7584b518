/*
 * Builds the delay texts in DELAY order and looks one up by value, with a bounds check.
 */
#include "ResponseDelay.h"

namespace mox {

namespace {

QString daySuffix(int day)
{
    switch (day) {
    case 1:
    case 21:
    case 31:
        return QStringLiteral("st");
    case 2:
    case 22:
        return QStringLiteral("nd");
    case 3:
        return QStringLiteral("rd");
    default:
        // 23 reads "23th": stored forms and the users' lists know it so.
        return QStringLiteral("th");
    }
}

} // namespace

QStringList DelayTexts()
{
    QStringList texts = {QStringLiteral("With out delay"),          QStringLiteral("Delay until Sunday"),
                         QStringLiteral("Delay until Monday"),      QStringLiteral("Delay until Tuesday "),
                         QStringLiteral("Delay until Wednesday "),  QStringLiteral("Delay until Thursday "),
                         QStringLiteral("Delay until Friday "),     QStringLiteral("Delay until Saturday ")};
    // Day d lands at index d + 7 because the eight fixed texts come first: day 1 is index 8 and
    // day 31 is index 38, 39 texts in all.
    for (int day = 1; day <= 31; ++day)
        texts << QStringLiteral("Delay until %1%2 of the Month ").arg(day).arg(daySuffix(day));
    return texts;
}

QString DelayText(int delay)
{
    const QStringList texts = DelayTexts();
    // The whole list is rebuilt on each call; a negative or too large value gives an empty string.
    return delay >= 0 && delay < texts.size() ? texts.at(delay) : QString();
}

} // namespace mox
