#pragma once
// A copy of one row (names and values) that routines read columns from by
// name, without regard to case, whatever dataset or query it came from.
#include "FbApi.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

namespace mox {

class Dataset;
class Query;

class RowView {
public:
    RowView() = default;
    RowView(QStringList names, QVector<QVariant> values);
    // The query's current row.
    static RowView fromQuery(const Query& query);
    // A row of the dataset (its edit buffer when that row is being edited).
    static RowView fromDataset(const Dataset& dataset, int row);

    int count() const { return static_cast<int>(names_.size()); }
    const QString& name(int i) const { return names_.at(i); }
    const QVariant& value(int i) const { return values_.at(i); }
    bool has(const QString& name) const { return indexOf(name) >= 0; }
    int indexOf(const QString& name) const;

    // Throws DatabaseError "Field ... not found" for a missing column.
    const QVariant& value(const QString& name) const;
    // Text without blanks at either end; NULL is "".
    QString text(const QString& name) const;
    int integer(const QString& name) const { return value(name).toInt(); }

private:
    QStringList names_;
    QVector<QVariant> values_;
};

} // namespace mox
