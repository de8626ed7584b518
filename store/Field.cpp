/*
 * Converts one stored value to text or a date, reading NULL as an empty string, dropping a
 * timestamp's time for asDate and giving a date midnight for asDateTime.
 */
#include "Field.h"

namespace mox {

QString Field::asString() const
{
    if (value_.isNull())
        return {};
    switch (value_.typeId()) {
    case QMetaType::QDate:
        return value_.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        // Timestamps print as date, a space and time to the second, without milliseconds or zone.
        return value_.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return value_.toString();
    }
}

QDate Field::asDate() const
{
    if (value_.typeId() == QMetaType::QDateTime)
        return value_.toDateTime().date();
    return value_.toDate();
}

QDateTime Field::asDateTime() const
{
    if (value_.typeId() == QMetaType::QDate)
        return QDateTime(value_.toDate(), QTime(0, 0));
    return value_.toDateTime();
}

} // namespace mox
