#pragma once
// An updatable dataset: a select statement whose rows are fetched on demand,
// plus an update table and key columns from which the insert, update,
// delete and refresh statements are derived.
#include "DatasetStatements.h"
#include "Query.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace mox {

class Database;
class Transaction;

class Dataset {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    Dataset(Database& database, Transaction& transaction);
    ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    void setSelectSql(const QString& sql);
    void setUpdateTable(const QString& table) { updateTable_ = table.trimmed(); }
    // Key columns separated by ';', as the key-reading routines return them.
    void setKeyFields(const QString& keys);
    // Commit (retaining the cursor) after each post or delete.
    void setAutoCommit(bool on) { autoCommit_ = on; }
    void setParam(const QString& name, const QVariant& value);

    const QString& selectSql() const { return selectSql_; }
    const QString& updateTable() const { return updateTable_; }
    const QStringList& keyFields() const { return keyFields_; }

    // Starts the transaction when needed and fetches the first rows.
    void open(int initialRows = 100);
    void close();
    bool active() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    // Rows fetched so far; more arrive through fetchMore().
    int rowCount() const { return static_cast<int>(rows_.size()); }
    bool allFetched() const { return allFetched_; }
    int fetchMore(int count);
    void fetchAll();

    int fieldCount() const { return static_cast<int>(columns_.size()); }
    const QList<ColumnInfo>& columns() const { return columns_; }
    QString fieldName(int column) const { return columns_.at(column).name; }
    int fieldIndex(const QString& name) const;

    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& field) const;

    // Editing: one row at a time, in a buffer.
    int currentRow() const { return currentRow_; }
    void edit(int row);
    // Starts a new row after the fetched ones; afterInsert fills defaults.
    void append();
    void setFieldValue(const QString& field, const QVariant& value);
    void setFieldValue(int column, const QVariant& value);
    QVariant fieldValue(const QString& field) const;
    void post();
    void cancel();
    // Deletes the row; beforeDelete may cancel quietly by returning false.
    // Returns whether the row was deleted.
    bool deleteRow(int row);
    // The two halves of deleteRow, for views that announce the removal
    // between asking and deleting.
    bool mayDelete(int row);
    void deleteConfirmedRow(int row);
    // Reads the row again from the table by its key.
    void refreshRow(int row);

    std::function<void(Dataset&)> afterInsert;
    std::function<bool(Dataset&, int row)> beforeDelete;
    std::function<void(Dataset&)> afterPost;
    std::function<void(Dataset&)> beforeClose;

    Transaction& transaction() const { return transaction_; }

private:
    int requireField(const QString& name) const;
    bool belongsToUpdateTable(int column) const;
    // The update table's columns for which wanted(column index) holds.
    QList<StatementColumn> updateTableColumns(const std::function<bool(int)>& wanted) const;
    void bindValues(Query& q, const QList<StatementColumn>& used) const;
    void bindKeys(Query& q, const QVector<QVariant>& row) const;
    void commitIfAuto();

    Database& database_;
    Transaction& transaction_;
    QString selectSql_;
    QString updateTable_;
    QStringList keyFields_;
    bool autoCommit_ = false;
    std::unique_ptr<Query> cursor_;
    QList<ColumnInfo> columns_;
    QVector<QVector<QVariant>> rows_;
    bool allFetched_ = false;
    State state_ = State::Inactive;
    int currentRow_ = -1;
    QVector<QVariant> buffer_;
    QVector<bool> modified_;
    QList<std::pair<QString, QVariant>> params_;
};

} // namespace mox
