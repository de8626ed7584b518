/*
 * Copies a query's current row or one dataset row into parallel name and value lists that are
 * looked up by name, trimmed and without regard to case.
 */
#include "RowView.h"

#include "Dataset.h"
#include "Query.h"

namespace mox {

RowView::RowView(QStringList names, QVector<QVariant> values) : names_(std::move(names)), values_(std::move(values))
{
    // Keeps the two lists the same length: missing values become NULL and extra values are
    // dropped.
    values_.resize(names_.size());
}

RowView RowView::fromQuery(const Query& query)
{
    QStringList names;
    for (int i = 0; i < query.fieldCount(); ++i)
        names.append(query.fieldName(i));
    return RowView(names, query.rowValues());
}

RowView RowView::fromDataset(const Dataset& dataset, int row)
{
    QStringList names;
    QVector<QVariant> values;
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        names.append(dataset.fieldName(i));
        values.append(dataset.value(row, i));
    }
    return RowView(names, values);
}

int RowView::indexOf(const QString& name) const
{
    // Names are trimmed before comparing, so " id " finds column ID; the first match wins.
    const QString wanted = name.trimmed();
    for (int i = 0; i < names_.size(); ++i)
        if (names_.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QVariant& RowView::value(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw DatabaseError("Field \"" + name.trimmed().toStdString() + "\" not found");
    return values_.at(i);
}

QString RowView::text(const QString& name) const
{
    const QVariant& v = value(name);
    // Trimming removes the blank padding of CHAR columns.
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace mox
