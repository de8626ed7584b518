#include "DatasetModel.h"

#include "FbApi.h"

namespace mox {

DatasetModel::DatasetModel(Dataset& dataset, QObject* parent) : QAbstractTableModel(parent), dataset_(dataset) {}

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
    fetchFailed_ = false;
    endResetModel();
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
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
    guarded([&] { v = dataset_.value(index.row(), index.column()); });
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QString)
        return v.toString().trimmed();
    return v;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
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
    if (old == value)
        return false;
    // An empty text clears a non-text column instead of failing conversion.
    const bool emptyToNull = value.typeId() == QMetaType::QString && value.toString().isEmpty()
        && old.typeId() != QMetaType::QString;
    const QVariant stored = emptyToNull ? QVariant() : value;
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
    if (pending && !(stored.isNull() || (stored.typeId() == QMetaType::QString && stored.toString().trimmed().isEmpty())))
        pendingHasData_ = true;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !fetchFailed_ && dataset_.active() && !dataset_.allFetched();
}

void DatasetModel::announceFetchedRows(int before)
{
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

int DatasetModel::insertPendingRow()
{
    if (!settlePendingRow())
        return -1;
    // Rows fetched later would land after the new one; fetch them first so
    // the new row stays last.
    const int before = dataset_.rowCount();
    const bool fetched = guarded([&] { dataset_.fetchAll(); });
    announceFetchedRows(before);
    if (!fetched)
        return -1;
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
    return row >= 0 && postPendingRow() ? row : -1;
}

bool DatasetModel::postPendingRow()
{
    if (pendingRow_ < 0)
        return true;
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
    beginRemoveRows({}, row, row);
    dataset_.cancel();
    pendingRow_ = -1;
    pendingHasData_ = false;
    endRemoveRows();
}

bool DatasetModel::settlePendingRow()
{
    if (pendingRow_ >= 0 && !pendingHasData_) {
        discardPendingRow();
        return true;
    }
    return postPendingRow();
}

bool DatasetModel::deleteRow(int row)
{
    if (row >= 0 && row == pendingRow_) {
        discardPendingRow();
        return true;
    }
    if (!settlePendingRow())
        return false;
    if (row < 0 || row >= dataset_.rowCount())
        return false;
    bool allowed = false;
    if (!guarded([&] { allowed = dataset_.mayDelete(row); }) || !allowed)
        return false;
    beginRemoveRows({}, row, row);
    const bool deleted = guarded([&] { dataset_.deleteConfirmedRow(row); });
    endRemoveRows();
    if (!deleted)
        reset();
    return deleted;
}

bool DatasetModel::refresh()
{
    discardPendingRow();
    beginResetModel();
    fetchFailed_ = false;
    const bool opened = guarded([&] { dataset_.open(); });
    endResetModel();
    return opened;
}

} // namespace mox
