#pragma once
// A table model over a Dataset for the grids. Rows arrive as the view
// scrolls (canFetchMore/fetchMore), so a list of any size opens at once.
//
// Nothing the database refuses leaves the model as an exception: Qt's view
// code calls into it from the event loop, where an exception would end the
// program. Every refusal is reported through databaseError() instead, and
// the operation reports failure in its return value.
//
// A row started with insertPendingRow() lives only in the dataset's buffer
// until it is posted; a row the user never filled in is discarded, so it
// never reaches the table.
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
    // Shows DATE (and TIMESTAMP, with the time after it) columns as text in
    // this QDate format, for display and editing alike, and reads typed text
    // back in the same format, so that a typed date is never handed to the
    // engine to guess its day and month order; empty text clears the value.
    // Unset (the default), values go to the view as they are.
    void setDateFormat(const QString& format) { dateFormat_ = format; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A change of a stored row is posted (and, with auto-commit, committed)
    // at once; a change of the pending row stays in its buffer.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Adds a row after the last one and posts it at once; -1 on failure.
    int appendRow();
    // Adds a row after the last one without posting it (the dataset's
    // afterInsert fills its defaults); -1 on failure.
    int insertPendingRow();
    // The row waiting to be posted, -1 when none.
    int pendingRow() const { return pendingRow_; }
    // Whether the pending row holds anything set through setData().
    bool pendingRowHasData() const { return pendingHasData_; }
    // Stores the pending row; false (and the row stays pending) when the
    // database refused it. True when there is none.
    bool postPendingRow();
    // Drops the pending row without storing it.
    void discardPendingRow();
    // Posts the pending row when it holds data, drops it otherwise: what
    // leaving the row means. False when the database refused it.
    bool settlePendingRow();

    // Deletes the row (the pending row is only dropped); false when the
    // dataset refused or the database failed.
    bool deleteRow(int row);
    // Reads the rows again; false when the database failed.
    bool refresh();
    // Fetches every row not fetched yet; false when the database failed.
    bool fetchAllRows();
    // The first row whose key columns hold the values (in the dataset's
    // key order), fetching further rows until it turns up; -1 when no row
    // has them or the dataset has no key.
    int findKey(const QVariantList& key);
    // The key values of the row, in the dataset's key order.
    QVariantList keyOf(int row) const;

signals:
    // The database refused an operation; the message is the database's.
    void databaseError(const QString& message) const;

private:
    // Runs `operation`; a refusal is reported and turned into false.
    template <typename F>
    bool guarded(F&& operation) const;
    void announceFetchedRows(int before);
    bool isDateColumn(int column) const;
    QString dateTextFormat(int column) const;

    Dataset& dataset_;
    std::function<QString(const QString&)> caption_;
    bool readOnly_ = false;
    int fetchChunk_ = 200;
    QString dateFormat_;
    int pendingRow_ = -1;
    bool pendingHasData_ = false;
    // A failed fetch is not retried until the next reset: the view asks
    // again at once and would report the same error without end.
    bool fetchFailed_ = false;
};

} // namespace mox
