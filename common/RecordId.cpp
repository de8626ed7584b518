/*
 * Makes record identifiers from random UUIDs, upper-cased and without braces.
 */
#include "RecordId.h"

#include <QUuid>

namespace mox {

QString NewRecordId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace mox
