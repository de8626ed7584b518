/*
 * Drives the list maintenance window's data: one transaction and one dataset live as long as the
 * object, and open ties them to a checked ListTable. open closes whatever was shown and checks the
 * table; reopen then prepares the filtered statement and opens the dataset. setFilter runs reopen
 * again with the new text. openChanged fires only when the dataset's state flips, and close
 * commits the transaction and drops the table.
 */
#include "MaintainedList.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "ListFilter.h"
#include "ListTable.h"
#include "Query.h"
#include "SharedTransactions.h"
#include "TextRoutines.h"
#include "Transaction.h"

namespace mox {

QStringList maintainableListTables(Transaction& transaction)
{
    ReadScope scope(transaction);
    Query q(transaction.database(), transaction);
    q.setSql(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL "
                            "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$RELATION_NAME"));
    q.exec();
    QStringList tables;
    // The prefix test runs here rather than in SQL, on the trimmed name and in capitals.
    while (q.next()) {
        const QString name = q.field(0).asString().trimmed();
        if (name.left(3).toUpper() == QLatin1String("EML"))
            tables.append(name);
    }
    return tables;
}

MaintainedList::MaintainedList(Database& database, QObject* parent)
    : QObject(parent),
      transaction_(std::make_unique<Transaction>(database, TransactionKind::ReadCommittedWait)),
      dataset_(std::make_unique<Dataset>(database, *transaction_))
{
    // Gives each newly inserted row a fresh key value at once; with no table open, the row is left
    // alone.
    dataset_->afterInsert = [this](Dataset& ds) {
        if (table_)
            ds.setFieldValue(table_->keyField(), ListTable::newRowId());
    };
    model_ = new DatasetModel(*dataset_, this);
    model_->setCaptionFunction([](const QString& field) { return ProperCase(field); });
    model_->setDateFormat(QStringLiteral("dd/MM/yyyy"));
    connect(model_, &DatasetModel::databaseError, this, &MaintainedList::databaseError);
}

// Deleted by hand because, as a child, the QObject base would delete it only after the dataset
// member is already gone.
MaintainedList::~MaintainedList()
{
    // The model goes before the dataset it reads.
    delete model_;
}

bool MaintainedList::open(const QString& tableName)
{
    // Closing first commits the previous table's transaction and drops that table; the filter
    // starts empty for each table.
    close();
    filter_.clear();
    lastError_.clear();
    try {
        table_ = std::make_unique<ListTable>(ListTable::open(*transaction_, tableName));
    } catch (const std::exception& e) {
        lastError_ = QString::fromUtf8(e.what());
        return false;
    }
    if (reopen())
        return true;
    // A table that checked out but whose rows could not be read is dropped too, so tableName()
    // reports none.
    table_.reset();
    return false;
}

bool MaintainedList::reopen()
{
    // Remembered so that openChanged fires only on a change of state: false after a failure only
    // if rows had been shown.
    const bool wasOpen = dataset_->active();
    try {
        dataset_->close();
        prepareFilteredRows(*table_, *transaction_, *dataset_, filter_);
        dataset_->open();
    } catch (const std::exception& e) {
        lastError_ = QString::fromUtf8(e.what());
        try {
            dataset_->close();
        } catch (...) {
        }
        model_->reset();
        if (wasOpen)
            emit openChanged(false);
        return false;
    }
    model_->reset();
    if (!wasOpen)
        emit openChanged(true);
    return true;
}

void MaintainedList::close()
{
    const bool wasOpen = dataset_->active();
    try {
        dataset_->close();
    } catch (...) {
        // Closing drops the rows either way; the transaction below decides.
    }
    model_->reset();
    if (transaction_->active()) {
        try {
            transaction_->commit();
        } catch (...) {
            transaction_->rollbackQuietly();
        }
    }
    table_.reset();
    if (wasOpen)
        emit openChanged(false);
}

bool MaintainedList::isOpen() const
{
    return dataset_->active();
}

QString MaintainedList::tableName() const
{
    return table_ ? table_->name() : QString();
}

bool MaintainedList::setFilter(const QString& text)
{
    if (!table_)
        return false;
    // The new text is kept even when reading fails, so the next reopen uses it.
    filter_ = text;
    if (reopen())
        return true;
    emit databaseError(lastError_);
    return false;
}

} // namespace mox
