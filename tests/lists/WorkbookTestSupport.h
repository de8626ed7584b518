#pragma once
// What the workbook tests share: cells described with their type, so that
// a qlonglong 5 and a double 5 differ in a comparison, and a sheet read
// whole into such descriptions.
#include "TabularData.h"

#include <QDateTime>

#include <string>
#include <vector>

namespace mox::test {

inline std::string describeCell(const Cell& cell)
{
    if (cell.isNull())
        return "null";
    switch (cell.typeId()) {
    case QMetaType::QString:
        return "text:" + cell.toString().toStdString();
    case QMetaType::LongLong:
        return "int:" + std::to_string(cell.toLongLong());
    case QMetaType::Double:
        return "real:" + QString::number(cell.toDouble(), 'g', 17).toStdString();
    case QMetaType::Bool:
        return cell.toBool() ? "bool:true" : "bool:false";
    case QMetaType::QDate:
        return "date:" + cell.toDate().toString(Qt::ISODate).toStdString();
    case QMetaType::QDateTime:
        return "datetime:" + cell.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
    default:
        return std::string("other:") + cell.typeName();
    }
}

using DescribedRows = std::vector<std::vector<std::string>>;

inline DescribedRows describeRows(RowSource& source)
{
    DescribedRows rows;
    Row row;
    while (source.next(row)) {
        std::vector<std::string> described;
        for (const Cell& cell : row)
            described.push_back(describeCell(cell));
        rows.push_back(std::move(described));
    }
    return rows;
}

} // namespace mox::test
