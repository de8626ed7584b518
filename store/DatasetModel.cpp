/*
 * Adapts a Dataset to Qt's table model: cells are read through the dataset's value(), and edits go
 * through setData, which posts a stored row at once or fills the buffer of the one pending row.
 * Each dataset call that may throw runs inside guarded(), which turns the exception into a
 * databaseError signal and a false result. Rows fetched on demand are announced to views only
 * afterwards, by comparing the row count before and after the fetch. The pending row is settled
 * (posted or dropped) before another row is edited or deleted or a new one is started, and refresh
 * drops it.
 */
#include "DatasetModel.h"

#include "FbApi.h"

namespace mox {

DatasetModel::DatasetModel(Dataset& dataset, QObject* parent) : QAbstractTableModel(parent), dataset_(dataset) {}

// Only DatabaseError and std::exception are caught, and anything else propagates. A DatabaseError
// reports its own message(), and any other standard exception reports what() decoded as UTF-8.
template <typename F>
bool DatasetModel::guarded(F&& operation) const
{
    QString message;
    try {
        operation();
        return true;
    } catch (const DatabaseError& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    emit databaseError(message);
    return false;
}

void DatasetModel::reset()
{
    beginResetModel();
    // Whatever was pending belonged to the rows that are gone.
    pendingRow_ = -1;
    pendingHasData_ = false;
    // Clearing the flag lets the view try fetching again after a failure.
    fetchFailed_ = false;
    endResetModel();
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    // An inactive dataset shows no rows, and as a flat table any valid parent has no children.
    return parent.isValid() || !dataset_.active() ? 0 : dataset_.rowCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !dataset_.active() ? 0 : dataset_.fieldCount();
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    QVariant v;
    // A failed read emits databaseError and leaves v invalid, so a date cell then shows empty
    // text.
    guarded([&] { v = dataset_.value(index.row(), index.column()); });
    if (isDateColumn(index.column())) {
        if (v.isNull())
            return QString();
        const QString format = dateTextFormat(index.column());
        // Both roles get text here: a TIMESTAMP is shown in dateFormat_ followed by hh:mm:ss, and
        // a DATE in dateFormat_ alone.
        return v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(format) : v.toDate().toString(format);
    }
    // Only the display role trims, so an editor receives the stored text with its surrounding
    // spaces.
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QString)
        return v.toString().trimmed();
    return v;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers number rows from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= dataset_.fieldCount())
        return {};
    const QString name = dataset_.fieldName(section);
    return caption_ ? caption_(name) : name;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Every cell gets the same flag: editable when the model is not read-only and the dataset has
    // an update table.
    if (!readOnly_ && !dataset_.updateTable().isEmpty())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || readOnly_)
        return false;
    const bool pending = index.row() == pendingRow_;
    // Only one row is edited at a time: leaving the pending row settles it.
    if (!pending && pendingRow_ >= 0 && !settlePendingRow())
        return false;
    const QVariant old = dataset_.value(index.row(), index.column());
    // An unchanged value is not posted, and false is reported.
    if (old == value)
        return false;
    // An empty text clears a non-text column instead of failing conversion.
    const bool emptyToNull = value.typeId() == QMetaType::QString && value.toString().isEmpty()
        && old.typeId() != QMetaType::QString;
    QVariant stored = emptyToNull ? QVariant() : value;
    if (isDateColumn(index.column()) && value.typeId() == QMetaType::QString) {
        const QString typed = value.toString().trimmed();
        const bool withTime = dataset_.columns().at(index.column()).type == SQL_TIMESTAMP;
        if (typed.isEmpty()) {
            stored = QVariant();
        } else if (withTime) {
            QDateTime moment = QDateTime::fromString(typed, dateTextFormat(index.column()));
            if (!moment.isValid())
                moment = QDateTime(QDate::fromString(typed, dateFormat_), QTime(0, 0));
            stored = moment.isValid() ? QVariant(moment) : QVariant();
        } else {
            const QDate day = QDate::fromString(typed, dateFormat_);
            stored = day.isValid() ? QVariant(day) : QVariant();
        }
        // Text that parses neither way is refused with a message, and nothing is stored.
        if (!typed.isEmpty() && stored.isNull()) {
            emit databaseError(QStringLiteral("\"%1\" is not a date in the form %2.")
                                   .arg(typed, dateFormat_.toLower()));
            return false;
        }
        // Retyping the same date is not posted.
        if (old == stored)
            return false;
    }
    // A stored row goes through edit, set and post as one step. If any of them throws, the
    // dataset's edit is cancelled before the exception reaches guarded, so no half-edited buffer
    // stays open.
    const bool done = guarded([&] {
        if (pending) {
            dataset_.setFieldValue(index.column(), stored);
            return;
        }
        try {
            dataset_.edit(index.row());
            dataset_.setFieldValue(index.column(), stored);
            dataset_.post();
        } catch (...) {
            dataset_.cancel();
            throw;
        }
    });
    if (!done)
        return false;
    // Only a non-null, non-blank value marks the pending row as holding data, and settlePendingRow
    // uses that mark to choose between posting and dropping.
    if (pending && !(stored.isNull() || (stored.typeId() == QMetaType::QString && stored.toString().trimmed().isEmpty())))
        pendingHasData_ = true;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

bool DatasetModel::isDateColumn(int column) const
{
    // Without a date format no column counts as a date, and values pass through as they are.
    if (dateFormat_.isEmpty() || column < 0 || column >= dataset_.fieldCount())
        return false;
    const unsigned type = dataset_.columns().at(column).type;
    return type == SQL_TYPE_DATE || type == SQL_TIMESTAMP;
}

QString DatasetModel::dateTextFormat(int column) const
{
    return dataset_.columns().at(column).type == SQL_TIMESTAMP ? dateFormat_ + QStringLiteral(" hh:mm:ss")
                                                                : dateFormat_;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    // After a failed fetch, views stop asking for more rows until reset or refresh.
    return !parent.isValid() && !fetchFailed_ && dataset_.active() && !dataset_.allFetched();
}

void DatasetModel::announceFetchedRows(int before)
{
    // Arrived rows are announced as one insertion from before to the last row, and nothing is
    // announced when no rows came.
    if (dataset_.rowCount() > before) {
        beginInsertRows({}, before, dataset_.rowCount() - 1);
        endInsertRows();
    }
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const int before = dataset_.rowCount();
    // Fetch first, then announce exactly what arrived, the rows read before
    // a failure included.
    if (!guarded([&] { dataset_.fetchMore(fetchChunk_); }))
        fetchFailed_ = true;
    announceFetchedRows(before);
}

bool DatasetModel::fetchAllRows()
{
    // An earlier failure is not retried here either, and the caller gets false until a reset or
    // refresh.
    if (fetchFailed_)
        return false;
    // A dataset with nothing left to fetch, or an inactive one, counts as success.
    if (!canFetchMore({}))
        return true;
    const int before = dataset_.rowCount();
    const bool fetched = guarded([&] { dataset_.fetchAll(); });
    if (!fetched)
        fetchFailed_ = true;
    announceFetchedRows(before);
    return fetched;
}

QVariantList DatasetModel::keyOf(int row) const
{
    // A key field missing from the select list gives a null in its place, so a valid row yields
    // one entry per key field; a row out of range yields an empty list.
    QVariantList key;
    if (row < 0 || row >= dataset_.rowCount())
        return key;
    for (const QString& field : dataset_.keyFields()) {
        const int column = dataset_.fieldIndex(field);
        key.append(column < 0 ? QVariant() : dataset_.value(row, column));
    }
    return key;
}

int DatasetModel::findKey(const QVariantList& key)
{
    const QStringList& fields = dataset_.keyFields();
    if (!dataset_.active() || fields.isEmpty() || key.size() != fields.size())
        return -1;
    QList<int> columns;
    for (const QString& field : fields) {
        const int column = dataset_.fieldIndex(field);
        if (column < 0)
            return -1;
        columns.append(column);
    }
    const auto matches = [&](int row) {
        for (int k = 0; k < columns.size(); ++k)
            if (dataset_.value(row, columns.at(k)) != key.at(k))
                return false;
        return true;
    };
    // The scan resumes where the previous pass stopped, so each row is tested once. After a failed
    // fetch canFetchMore turns false, and the search ends with -1 once the rows that did arrive
    // have been checked.
    int row = 0;
    for (;;) {
        for (; row < dataset_.rowCount(); ++row)
            if (matches(row))
                return row;
        if (!canFetchMore({}))
            return -1;
        // Larger steps than the view's: the row may lie far down.
        const int before = dataset_.rowCount();
        // With the default chunk of 200, each step fetches max(200, 2000) = 2000 rows.
        if (!guarded([&] { dataset_.fetchMore(std::max(fetchChunk_, 2000)); }))
            fetchFailed_ = true;
        announceFetchedRows(before);
    }
}

int DatasetModel::insertPendingRow()
{
    if (!settlePendingRow())
        return -1;
    // Rows fetched later would land after the new one; fetch them first so
    // the new row stays last.
    if (!fetchAllRows())
        return -1;
    // The new row's index is the count before append, e.g. 350 fetched rows give row 350.
    const int row = dataset_.rowCount();
    beginInsertRows({}, row, row);
    const bool started = guarded([&] {
        try {
            dataset_.append();
        } catch (...) {
            dataset_.cancel();
            throw;
        }
    });
    endInsertRows();
    // The row was already announced, so a failed append is followed by a full reset, which brings
    // the views back in line with the dataset.
    if (!started) {
        reset();
        return -1;
    }
    pendingRow_ = row;
    pendingHasData_ = false;
    return row;
}

int DatasetModel::appendRow()
{
    const int row = insertPendingRow();
    // If the post is refused, -1 is returned while the row stays pending.
    return row >= 0 && postPendingRow() ? row : -1;
}

bool DatasetModel::postPendingRow()
{
    if (pendingRow_ < 0)
        return true;
    // A refused post leaves pendingRow_ as it is, so the row can be corrected and posted again.
    if (!guarded([&] { dataset_.post(); }))
        return false;
    const int row = pendingRow_;
    pendingRow_ = -1;
    pendingHasData_ = false;
    // The stored row may differ from what was typed (defaults, triggers).
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

void DatasetModel::discardPendingRow()
{
    if (pendingRow_ < 0)
        return;
    const int row = pendingRow_;
    // No longer pending before the views hear of the removal: a view moving
    // its current row off this one would otherwise settle, i.e. store, it.
    pendingRow_ = -1;
    pendingHasData_ = false;
    beginRemoveRows({}, row, row);
    dataset_.cancel();
    endRemoveRows();
}

bool DatasetModel::settlePendingRow()
{
    // A pending row without data is dropped, which cannot fail. Otherwise the post decides, and
    // postPendingRow returns true when no row is pending.
    if (pendingRow_ >= 0 && !pendingHasData_) {
        discardPendingRow();
        return true;
    }
    return postPendingRow();
}

bool DatasetModel::deleteRow(int row)
{
    // The pending row was never stored, so deleting it only drops its buffer.
    if (row >= 0 && row == pendingRow_) {
        discardPendingRow();
        return true;
    }
    // Settling may drop the pending last row and lower the row count, so the range check comes
    // after it.
    if (!settlePendingRow())
        return false;
    if (row < 0 || row >= dataset_.rowCount())
        return false;
    bool allowed = false;
    // beforeDelete is asked before views hear of the removal, so a quiet refusal removes nothing
    // from them.
    if (!guarded([&] { allowed = dataset_.mayDelete(row); }) || !allowed)
        return false;
    beginRemoveRows({}, row, row);
    const bool deleted = guarded([&] { dataset_.deleteConfirmedRow(row); });
    endRemoveRows();
    // The views were already told the row is gone, so a failed delete is followed by a full reset
    // that resyncs them.
    if (!deleted)
        reset();
    return deleted;
}

bool DatasetModel::refresh()
{
    // The pending row is dropped, not posted, and open() runs with its default initial row count.
    discardPendingRow();
    beginResetModel();
    fetchFailed_ = false;
    const bool opened = guarded([&] { dataset_.open(); });
    endResetModel();
    return opened;
}

} // namespace mox
