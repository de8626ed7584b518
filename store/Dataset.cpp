/*
 * Caches the result rows of a SELECT in `rows_` and edits one row at a time. `edit` and `append`
 * copy a row into `buffer_` and mark changed columns in `modified_`. `post` writes the buffer back
 * as an INSERT or UPDATE on `updateTable_`, locating rows by `keyFields_`, then re-reads the row
 * and, with auto-commit, commits retaining. Callers set the statement, then parameters, then call
 * `open`. Fetching is incremental through `fetchMore`.
 */
#include "Dataset.h"

#include "Database.h"
#include "DatasetStatements.h"
#include "Transaction.h"

namespace mox {

Dataset::Dataset(Database& database, Transaction& transaction) : database_(database), transaction_(transaction) {}

Dataset::~Dataset()
{
    try {
        close();
    } catch (...) {
    }
}

void Dataset::setSelectSql(const QString& sql)
{
    if (active())
        throw DatabaseError("Cannot change the statement of an open dataset");
    selectSql_ = sql;
    // Changing the statement clears the parameters, so `setParam` must be called after
    // `setSelectSql`.
    params_.clear();
}

void Dataset::setKeyFields(const QString& keys)
{
    keyFields_.clear();
    // "ID; NAME;" yields ["ID", "NAME"]: empty and blank parts are dropped and names are trimmed.
    for (const QString& k : keys.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!k.trimmed().isEmpty())
            keyFields_.append(k.trimmed());
}

void Dataset::setParam(const QString& name, const QVariant& value)
{
    // Parameters are appended, not replaced. A repeated name is passed to the cursor once per
    // call, in order.
    params_.append({name, value});
}

void Dataset::open(int initialRows)
{
    // Closing first fires `beforeClose` for the old result and discards its rows and any pending
    // edit.
    close();
    transaction_.ensureStarted();
    cursor_ = std::make_unique<Query>(database_, transaction_);
    cursor_->setSql(selectSql_);
    for (const auto& [name, value] : params_)
        cursor_->setParam(name, value);
    cursor_->exec();
    columns_ = cursor_->columns();
    rows_.clear();
    allFetched_ = false;
    state_ = State::Browse;
    currentRow_ = -1;
    // Only `initialRows` rows are read now; the rest wait for `fetchMore` or `fetchAll`.
    fetchMore(initialRows);
}

void Dataset::close()
{
    if (!active())
        return;
    if (beforeClose)
        beforeClose(*this);
    cursor_.reset();
    rows_.clear();
    buffer_.clear();
    modified_.clear();
    state_ = State::Inactive;
    currentRow_ = -1;
}

int Dataset::fetchMore(int count)
{
    int fetched = 0;
    // Returns how many rows were added. A result below `count` means the cursor ran out, and
    // `allFetched_` stops later calls from reading it again.
    while (!allFetched_ && fetched < count) {
        if (!cursor_->next()) {
            allFetched_ = true;
            break;
        }
        rows_.append(cursor_->rowValues());
        ++fetched;
    }
    return fetched;
}

void Dataset::fetchAll()
{
    // Reads the rest in chunks of 1000 until the cursor is exhausted.
    while (!allFetched_)
        fetchMore(1000);
}

int Dataset::fieldIndex(const QString& name) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Dataset::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DatabaseError("Field \"" + name.toStdString() + "\" not found");
    return i;
}

QVariant Dataset::value(int row, int column) const
{
    // While a row is being edited or inserted, reads of that row see the unposted buffer.
    if (row == currentRow_ && state_ != State::Browse)
        return buffer_.value(column);
    return rows_.at(row).value(column);
}

QVariant Dataset::value(int row, const QString& field) const
{
    return value(row, requireField(field));
}

void Dataset::edit(int row)
{
    // Editing the row that is already in edit state is a no-op, so the pending changes are kept.
    if (state_ == State::Edit && currentRow_ == row)
        return;
    if (state_ != State::Browse)
        throw DatabaseError("Dataset is not in browse state");
    currentRow_ = row;
    buffer_ = rows_.at(row);
    modified_ = QVector<bool>(columns_.size(), false);
    state_ = State::Edit;
}

void Dataset::append()
{
    if (state_ != State::Browse)
        throw DatabaseError("Dataset is not in browse state");
    rows_.append(QVector<QVariant>(columns_.size()));
    currentRow_ = static_cast<int>(rows_.size()) - 1;
    buffer_ = rows_.last();
    modified_ = QVector<bool>(columns_.size(), false);
    state_ = State::Insert;
    // `afterInsert` runs once the buffer exists, so it can set initial field values.
    if (afterInsert)
        afterInsert(*this);
}

void Dataset::setFieldValue(const QString& field, const QVariant& value)
{
    setFieldValue(requireField(field), value);
}

void Dataset::setFieldValue(int column, const QVariant& value)
{
    if (state_ != State::Edit && state_ != State::Insert)
        throw DatabaseError("Dataset is not in edit or insert state");
    buffer_[column] = value;
    modified_[column] = true;
}

QVariant Dataset::fieldValue(const QString& field) const
{
    const int i = requireField(field);
    // Outside edit and insert states there is no buffer, so the result is a null value.
    return state_ == State::Browse || state_ == State::Inactive ? QVariant() : buffer_.at(i);
}

bool Dataset::belongsToUpdateTable(int column) const
{
    const ColumnInfo& c = columns_.at(column);
    // Columns with an empty base field never count as part of the update table, whatever their
    // relation.
    return !c.field.isEmpty() && c.relation.compare(updateTable_, Qt::CaseInsensitive) == 0;
}

QList<StatementColumn> Dataset::updateTableColumns(const std::function<bool(int)>& wanted) const
{
    QList<StatementColumn> picked;
    for (int i = 0; i < columns_.size(); ++i)
        if (belongsToUpdateTable(i) && wanted(i))
            picked.append({i, columns_.at(i).field});
    return picked;
}

void Dataset::bindValues(Query& q, const QList<StatementColumn>& used) const
{
    for (const StatementColumn& c : used)
        q.setParam(valueParameter(c.column), buffer_.at(c.column));
}

void Dataset::bindKeys(Query& q, const QVector<QVariant>& row) const
{
    for (int k = 0; k < keyFields_.size(); ++k)
        q.setParam(keyParameter(k), row.value(requireField(keyFields_.at(k))));
}

void Dataset::commitIfAuto()
{
    if (autoCommit_)
        transaction_.commitRetaining();
}

void Dataset::post()
{
    if (state_ != State::Edit && state_ != State::Insert)
        throw DatabaseError("Dataset is not in edit or insert state");
    if (updateTable_.isEmpty())
        throw DatabaseError("Dataset has no update table");
    Query q(database_, transaction_);
    if (state_ == State::Insert) {
        // Unset columns are left out so that their defaults apply.
        const QList<StatementColumn> used = updateTableColumns([this](int i) { return !buffer_.at(i).isNull(); });
        q.setSql(insertStatement(updateTable_, used));
        bindValues(q, used);
        q.exec();
    } else {
        // An UPDATE names only the columns changed through `setFieldValue`; with none changed, no
        // statement is sent.
        const QList<StatementColumn> used = updateTableColumns([this](int i) { return modified_.at(i); });
        if (!used.isEmpty()) {
            if (keyFields_.isEmpty())
                throw DatabaseError("Dataset has no key fields");
            q.setSql(updateStatement(updateTable_, used, keyFields_));
            bindValues(q, used);
            // Keys are bound from the cached row before it is overwritten. An edit that changes a
            // key still finds the stored row by its old key.
            bindKeys(q, rows_.at(currentRow_));
            q.exec();
        }
    }
    // The cache is updated only after the statement succeeds. A failure leaves the dataset in edit
    // or insert state with its buffer intact.
    rows_[currentRow_] = buffer_;
    const int row = currentRow_;
    state_ = State::Browse;
    buffer_.clear();
    modified_.clear();
    if (!keyFields_.isEmpty())
        refreshRow(row);
    commitIfAuto();
    currentRow_ = row;
    if (afterPost)
        afterPost(*this);
}

void Dataset::cancel()
{
    // A cancelled insert removes the appended placeholder row; a cancelled edit keeps the cached
    // row unchanged.
    if (state_ == State::Insert)
        rows_.removeAt(currentRow_);
    if (state_ == State::Edit || state_ == State::Insert) {
        state_ = State::Browse;
        buffer_.clear();
        modified_.clear();
        currentRow_ = -1;
    }
}

bool Dataset::deleteRow(int row)
{
    // `beforeDelete` can veto the delete. `mayDelete` and `deleteConfirmedRow` can also be called
    // apart, so a caller can ask in between.
    if (!mayDelete(row))
        return false;
    deleteConfirmedRow(row);
    return true;
}

bool Dataset::mayDelete(int row)
{
    if (state_ != State::Browse)
        throw DatabaseError("Dataset is not in browse state");
    return !beforeDelete || beforeDelete(*this, row);
}

void Dataset::deleteConfirmedRow(int row)
{
    if (keyFields_.isEmpty() || updateTable_.isEmpty())
        throw DatabaseError("Dataset has no update table or key fields");
    Query q(database_, transaction_);
    q.setSql(deleteStatement(updateTable_, keyFields_));
    bindKeys(q, rows_.at(row));
    q.exec();
    rows_.removeAt(row);
    currentRow_ = -1;
    commitIfAuto();
}

void Dataset::refreshRow(int row)
{
    const QList<StatementColumn> used = updateTableColumns([](int) { return true; });
    if (used.isEmpty() || keyFields_.isEmpty())
        return;
    Query q(database_, transaction_);
    q.setSql(refreshStatement(updateTable_, used, keyFields_));
    bindKeys(q, rows_.at(row));
    q.exec();
    // If the row no longer matches its keys, the cached values are left as they were.
    if (q.next())
        for (int k = 0; k < used.size(); ++k)
            rows_[row][used.at(k).column] = q.rowValues().at(k);
}

} // namespace mox
