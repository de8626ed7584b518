#include "SubscriberList.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "ListClosing.h"
#include "ListTableName.h"
#include "RecordId.h"
#include "TextRoutines.h"
#include "Transaction.h"

namespace mox {

SubscriberList::SubscriberList(Database& database, QObject* parent)
    : QObject(parent),
      transaction_(std::make_unique<Transaction>(
          database, QStringList{QStringLiteral("isc_tpb_write"), QStringLiteral("isc_tpb_read_committed"),
                                QStringLiteral("isc_tpb_wait"), QStringLiteral("isc_tpb_no_rec_version")})),
      dataset_(std::make_unique<Dataset>(database, *transaction_))
{
    dataset_->setAutoCommit(true);
    // Every new subscriber row gets its text key.
    dataset_->afterInsert = [](Dataset& ds) { ds.setFieldValue(QStringLiteral("ID"), NewRecordId()); };
    model_ = new DatasetModel(*dataset_, this);
    model_->setCaptionFunction([](const QString& field) { return ProperCase(field); });
}

SubscriberList::~SubscriberList()
{
    // The model goes before the dataset it reads.
    delete model_;
}

bool SubscriberList::open(const QString& tableName)
{
    // The name becomes part of the statements; a name that is not a plain
    // table name must not change their shape.
    if (!IsPlainTableName(tableName)) {
        emit databaseError(QStringLiteral("\"%1\" is not a valid list table name").arg(tableName));
        return false;
    }
    dataset_->setSelectSql(QStringLiteral("SELECT * FROM ") + tableName + QStringLiteral(" ORDER BY EMAIL"));
    dataset_->setUpdateTable(tableName);
    dataset_->setKeyFields(QStringLiteral("ID"));
    try {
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

QString SubscriberList::tableName() const
{
    return dataset_->updateTable();
}

} // namespace mox
