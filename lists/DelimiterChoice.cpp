/*
 * Builds the delimiter drop-down with Comma, Semicolon and Tab items, each carrying its QChar as
 * item data; the unparented box belongs to the caller.
 */
#include "DelimiterChoice.h"

#include <QComboBox>

namespace mox {

QComboBox* NewDelimiterChoice()
{
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("cbDelimiter"));
    choice->addItem(QStringLiteral("Comma"), QVariant(QChar(QLatin1Char(','))));
    choice->addItem(QStringLiteral("Semicolon"), QVariant(QChar(QLatin1Char(';'))));
    choice->addItem(QStringLiteral("Tab"), QVariant(QChar(QLatin1Char('\t'))));
    return choice;
}

} // namespace mox
