/*
 * Keeps the auto-responder list on its own read-committed transaction. The dataset reads ID, TITLE
 * and TBLNAME, a read-only DatasetModel wraps it, and ResponderTitleModel shows the titles sorted.
 * Rows given to count, id, title and tableName are proxy rows, which value maps back to dataset
 * rows. The accessors return data only after open has succeeded.
 */
#include "ResponderList.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "ListClosing.h"
#include "ResponderTitleModel.h"
#include "Transaction.h"

#include <limits>

namespace mox {

namespace {

const QString kResponderSelect = QStringLiteral("SELECT ID, TITLE, TBLNAME FROM TBLAUTORESPONSE ORDER BY TITLE");

} // namespace

ResponderList::ResponderList(Database& database, QObject* parent)
    : QObject(parent),
      transaction_(std::make_unique<Transaction>(database, TransactionKind::ReadCommittedNoWait)),
      dataset_(std::make_unique<Dataset>(database, *transaction_))
{
    // The update table and key field let the dataset write a posted row back to TBLAUTORESPONSE by
    // ID, with auto-commit on.
    dataset_->setSelectSql(kResponderSelect);
    dataset_->setUpdateTable(QStringLiteral("TBLAUTORESPONSE"));
    dataset_->setKeyFields(QStringLiteral("ID"));
    dataset_->setAutoCommit(true);
    // A row still being edited is saved before the list closes; an error
    // from that save is ignored.
    dataset_->beforeClose = [](Dataset& ds) {
        if (ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert) {
            try {
                ds.post();
            } catch (...) {
                // A failed save is cancelled so the row leaves edit state and the close can go on.
                ds.cancel();
            }
        }
    };
    model_ = new DatasetModel(*dataset_, this);
    model_->setReadOnly(true);
    model_->setCaptionFunction([](const QString& field) {
        return field == QLatin1String("TITLE") ? QStringLiteral("Auto Responder") : field;
    });
    connect(model_, &DatasetModel::databaseError, this, &ResponderList::databaseError);
    titles_ = new ResponderTitleModel(*dataset_, this);
    titles_->setSourceModel(model_);
}

// After this body, unique_ptr releases dataset_ and then transaction_ (reverse declaration order),
// so the dataset goes before its transaction.
ResponderList::~ResponderList()
{
    // The models go before the dataset they read.
    delete titles_;
    delete model_;
}

QAbstractItemModel* ResponderList::titles() const
{
    return titles_;
}

bool ResponderList::isOpen() const
{
    return dataset_->active();
}

int ResponderList::open(const QVariant& keepId)
{
    try {
        // The auto-responders are few: all of them at once, for sorting.
        dataset_->open(std::numeric_limits<int>::max());
    } catch (const std::exception& e) {
        // Reset even on failure, so a view drops any rows it showed before.
        model_->reset();
        emit databaseError(QString::fromUtf8(e.what()));
        return -1;
    }
    model_->reset();
    titles_->sort(0, Qt::AscendingOrder);
    // For example, keepId sorting third returns row 2. An invalid keepId, or one no longer
    // present, falls through to row 0, even when the list is empty.
    for (int row = 0; keepId.isValid() && row < count(); ++row)
        if (id(row) == keepId)
            return row;
    return 0;
}

int ResponderList::reload(const QVariant& keepId)
{
    close();
    return open(keepId);
}

void ResponderList::close()
{
    closeListDataset(*dataset_, *model_);
}

int ResponderList::count() const
{
    return isOpen() ? titles_->rowCount() : 0;
}

QVariant ResponderList::value(int row, const QString& field) const
{
    if (!isOpen() || row < 0 || row >= count())
        return {};
    // Maps the proxy row to the source row: row 0 of the sorted titles may be dataset row 5, whose
    // field is then read.
    return dataset_->value(titles_->mapToSource(titles_->index(row, 0)).row(), field);
}

QVariant ResponderList::id(int row) const
{
    return value(row, QStringLiteral("ID"));
}

QString ResponderList::title(int row) const
{
    return value(row, QStringLiteral("TITLE")).toString().trimmed();
}

QString ResponderList::tableName(int row) const
{
    return value(row, QStringLiteral("TBLNAME")).toString().trimmed();
}

} // namespace mox
