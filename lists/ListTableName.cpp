/*
 * Matches the whole name against one anchored pattern, compiled once.
 */
#include "ListTableName.h"

#include <QRegularExpression>

namespace mox {

bool IsPlainTableName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return plain.match(name).hasMatch();
}

} // namespace mox
