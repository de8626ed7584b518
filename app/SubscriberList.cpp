#include "SubscriberList.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "ListClosing.h"
#include "ListFilter.h"
#include "ListTable.h"
#include "TextRoutines.h"
#include "Transaction.h"

namespace mox {

SubscriberList::SubscriberList(Database& database, QObject* parent)
    : QObject(parent),
      transaction_(std::make_unique<Transaction>(database, TransactionKind::ReadCommittedWait)),
      dataset_(std::make_unique<Dataset>(database, *transaction_))
{
    // Every new subscriber row gets a fresh value in the table's key column.
    dataset_->afterInsert = [this](Dataset& ds) {
        if (!keyField_.isEmpty())
            ds.setFieldValue(keyField_, ListTable::newRowId());
    };
    model_ = new DatasetModel(*dataset_, this);
    model_->setCaptionFunction([](const QString& field) { return ProperCase(field); });
    // Typed dates are read day first, never left to the engine's guess.
    model_->setDateFormat(QStringLiteral("dd/MM/yyyy"));
}

SubscriberList::~SubscriberList()
{
    // The model goes before the dataset it reads.
    delete model_;
}

bool SubscriberList::open(const QString& tableName)
{
    // Nothing is written from the name until the catalogue has vouched for
    // the table; one that does not check out leaves the grid empty.
    tableName_.clear();
    keyField_.clear();
    try {
        const ListTable table = ListTable::open(*transaction_, tableName);
        table.prepareAllRows(*dataset_);
        tableName_ = table.name();
        keyField_ = table.keyField();
        dataset_->open();
    } catch (const std::exception& e) {
        model_->reset();
        emit databaseError(QString::fromUtf8(e.what()));
        return false;
    }
    model_->reset();
    return true;
}

bool SubscriberList::setFilter(const QString& text)
{
    if (tableName_.isEmpty())
        return false;
    try {
        dataset_->close();
        const ListTable table = ListTable::open(*transaction_, tableName_);
        prepareFilteredRows(table, *transaction_, *dataset_, text);
        dataset_->open();
    } catch (const std::exception& e) {
        model_->reset();
        emit databaseError(QString::fromUtf8(e.what()));
        return false;
    }
    model_->reset();
    return true;
}

void SubscriberList::close()
{
    closeListDataset(*dataset_, *model_);
}

QString SubscriberList::addressField()
{
    return QStringLiteral("EMAIL");
}

QString SubscriberList::tableName() const
{
    return tableName_;
}

} // namespace mox
