/*
 * Shows the bounced-address register through a dataset on its own transaction and a model set
 * read-only, so the only write is deleting a row by its EMAIL key. A local model subclass marks
 * the long-text column editable so that a view can open a viewer on it. registerCaption turns
 * field names into column labels.
 */
#include "BounceRegister.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "TdmFIB.h"
#include "Transaction.h"

#include <QStringList>

namespace mox {

namespace {

// The column holding the report line that named the address.
const QString kLongText = QStringLiteral("BOUNCERESULT");

QString registerCaption(const QString& field)
{
    if (field == QLatin1String("EMAIL"))
        return QStringLiteral("Email Address");
    if (field == QLatin1String("BOUNCEMSG"))
        return QStringLiteral("Bounce message");
    if (field == QLatin1String("BOUNCEDATE"))
        return QStringLiteral("Bounce Date");
    if (field == kLongText)
        return QStringLiteral("Bounce Original Text");
    return field;
}

class RegisterModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = DatasetModel::flags(index);
        // The flag is added only for a valid index on an open dataset; setReadOnly still keeps the
        // model from taking any change.
        if (index.isValid() && dataset().active() && dataset().fieldName(index.column()) == kLongText)
            f |= Qt::ItemIsEditable;
        return f;
    }
};

} // namespace

QString BounceRegister::selectSql()
{
    // The empty strings put blank lines between the clauses once joined by '\n'. The LEFT OUTER
    // JOIN keeps addresses whose phrase was deleted, with BOUNCEMSG null.
    return QStringList{QStringLiteral("SELECT A.*, B.BOUNCEMSG FROM"), QString(), QStringLiteral("TBLBOUNCEEMAIL A"),
                       QString(), QStringLiteral("LEFT OUTER JOIN TBLBOUNCEMSG B ON (A.BOUNCEID = B.ID)"), QString(),
                       QStringLiteral("ORDER BY EMAIL")}
        .join(QLatin1Char('\n'));
}

BounceRegister::BounceRegister(TdmFIB& dm)
    : TransBounce_(std::make_unique<Transaction>(dm.dbFBAuto, TransactionKind::ReadCommittedWait)),
      fibBounce_(std::make_unique<Dataset>(dm.dbFBAuto, *TransBounce_)),
      model_(std::make_unique<RegisterModel>(*fibBounce_))
{
    fibBounce_->setSelectSql(selectSql());
    fibBounce_->setUpdateTable(QStringLiteral("TBLBOUNCEEMAIL"));
    // With EMAIL as the key, a deletion removes the row by its address.
    fibBounce_->setKeyFields(QStringLiteral("EMAIL"));
    fibBounce_->setAutoCommit(true);
    model_->setReadOnly(true);
    model_->setCaptionFunction(registerCaption);
}

BounceRegister::~BounceRegister()
{
    close();
}

void BounceRegister::open()
{
    fibBounce_->open();
    model_->reset();
}

void BounceRegister::close()
{
    fibBounce_->close();
    model_->reset();
    // Runs after the dataset is closed, ending the read.
    TransBounce_->rollbackQuietly();
}

int BounceRegister::rowCount() const
{
    return model_->rowCount();
}

QString BounceRegister::email(int row) const
{
    return fibBounce_->value(row, QStringLiteral("EMAIL")).toString().trimmed();
}

bool BounceRegister::remove(int row)
{
    // Out-of-range rows return false before the model is asked; deleteRow's false covers a refusal
    // by the database.
    if (row < 0 || row >= model_->rowCount())
        return false;
    return model_->deleteRow(row);
}

} // namespace mox
