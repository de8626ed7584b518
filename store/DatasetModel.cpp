#include "DatasetModel.h"

namespace mox {

DatasetModel::DatasetModel(Dataset& dataset, QObject* parent) : QAbstractTableModel(parent), dataset_(dataset) {}

void DatasetModel::reset()
{
    beginResetModel();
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
    const QVariant v = dataset_.value(index.row(), index.column());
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
    const QVariant old = dataset_.value(index.row(), index.column());
    if (old == value)
        return false;
    try {
        dataset_.edit(index.row());
        // An empty text clears a non-text column instead of failing conversion.
        const bool emptyToNull = value.typeId() == QMetaType::QString && value.toString().isEmpty()
            && old.typeId() != QMetaType::QString;
        dataset_.setFieldValue(index.column(), emptyToNull ? QVariant() : value);
        dataset_.post();
    } catch (...) {
        dataset_.cancel();
        throw;
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && dataset_.active() && !dataset_.allFetched();
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const int before = dataset_.rowCount();
    // Fetch first, then announce exactly what arrived.
    const int got = dataset_.fetchMore(fetchChunk_);
    if (got > 0) {
        beginInsertRows({}, before, before + got - 1);
        endInsertRows();
    }
}

int DatasetModel::appendRow()
{
    // Rows fetched later would land after the new one; fetch them first so
    // the new row stays last.
    const int before = dataset_.rowCount();
    dataset_.fetchAll();
    if (dataset_.rowCount() > before) {
        beginInsertRows({}, before, dataset_.rowCount() - 1);
        endInsertRows();
    }
    const int row = dataset_.rowCount();
    beginInsertRows({}, row, row);
    try {
        dataset_.append();
        dataset_.post();
    } catch (...) {
        dataset_.cancel();
        endInsertRows();
        reset();
        throw;
    }
    endInsertRows();
    return row;
}

bool DatasetModel::deleteRow(int row)
{
    if (row < 0 || row >= dataset_.rowCount() || !dataset_.mayDelete(row))
        return false;
    beginRemoveRows({}, row, row);
    try {
        dataset_.deleteConfirmedRow(row);
    } catch (...) {
        endRemoveRows();
        reset();
        throw;
    }
    endRemoveRows();
    return true;
}

void DatasetModel::refresh()
{
    beginResetModel();
    try {
        dataset_.open();
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

} // namespace mox
