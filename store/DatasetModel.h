#pragma once
// A table model over a Dataset for the grids. Rows arrive as the view
// scrolls (canFetchMore/fetchMore), so a list of any size opens at once.
#include "Dataset.h"

#include <QAbstractTableModel>

#include <functional>

namespace mox {

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset& dataset, QObject* parent = nullptr);

    // Call after the dataset was opened, closed or reopened.
    void reset();
    Dataset& dataset() const { return dataset_; }

    // Column captions; the field name when not set.
    void setCaptionFunction(std::function<QString(const QString& field)> caption) { caption_ = std::move(caption); }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    void setFetchChunk(int rows) { fetchChunk_ = rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Grid operations; each posts (and, with auto-commit, commits) at once.
    // They throw the database's error; the view reports it.
    int appendRow();
    bool deleteRow(int row);
    void refresh();

private:
    Dataset& dataset_;
    std::function<QString(const QString&)> caption_;
    bool readOnly_ = false;
    int fetchChunk_ = 200;
};

} // namespace mox
