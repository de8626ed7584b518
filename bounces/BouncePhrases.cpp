/*
 * Keeps the bounce phrases in a dataset on its own read-committed transaction, with a model over
 * it for the grid, and joins them through the dataset's hooks. afterInsert keys a new row,
 * afterPost records the id of the row saved last for settleSavedPhrase, and beforeDelete asks the
 * register through IsBounceMessageInUse before a row goes. remove() tells a deletion's outcome
 * from two members that the hooks and the model's error signal set while deleteRow runs. Those
 * members are therefore reset before each deletion and read only right after it.
 */
#include "BouncePhrases.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "Query.h"
#include "RecordId.h"
#include "SharedTransactions.h"
#include "TdmFIB.h"
#include "Transaction.h"

#include <utility>

namespace mox {

namespace {

// Serves both as the phrase table's key field and as the parameter name of the register query.
const QString kId = QStringLiteral("ID");
const QString kPhrase = QStringLiteral("BOUNCEMSG");

} // namespace

QString BounceMessageInUseText()
{
    return QStringLiteral("At least one email has been flagged with this bounce message\r"
                          "This bounce message can not be deleted");
}

bool IsBounceMessageInUse(TdmFIB& dm, const QString& phraseId)
{
    ReadScope scope(dm.TransRead);
    Query q(dm.dbFBAuto, dm.TransRead);
    // ROWS 1 stops at the first match, so the first q.next() is the whole answer: true when any
    // register row names the phrase.
    q.setSql(QStringLiteral("SELECT BOUNCEID FROM TBLBOUNCEEMAIL WHERE BOUNCEID = :ID ORDER BY BOUNCEID ROWS 1"));
    q.setParam(kId, phraseId);
    q.exec();
    return q.next();
}

// Only configures the dataset and model; nothing is read until open().
BouncePhrases::BouncePhrases(TdmFIB& dm)
    : dm_(dm),
      TransForm_(std::make_unique<Transaction>(dm.dbFBAuto, TransactionKind::ReadCommittedWait)),
      fibBounce_(std::make_unique<Dataset>(dm.dbFBAuto, *TransForm_)),
      model_(std::make_unique<DatasetModel>(*fibBounce_))
{
    fibBounce_->setSelectSql(QStringLiteral("Select * from tblBounceMsg order by BounceMsg"));
    fibBounce_->setUpdateTable(QStringLiteral("TBLBOUNCEMSG"));
    fibBounce_->setKeyFields(kId);
    fibBounce_->setAutoCommit(true);
    // The id is set when the row starts, before any save, so the row can be matched by id in
    // settleSavedPhrase and in the register check.
    fibBounce_->afterInsert = [](Dataset& phrases) { phrases.setFieldValue(kId, NewRecordId()); };
    // Consumed, and cleared, by settleSavedPhrase.
    fibBounce_->afterPost = [this](Dataset& phrases) {
        savedId_ = phrases.value(phrases.currentRow(), kId).toString();
    };
    // Returning false keeps the row; beforeDelete also sets wasRefused_ so that remove can tell a
    // refusal from a database error.
    fibBounce_->beforeDelete = [this](Dataset& phrases, int row) { return beforeDelete(phrases, row); };
    // The model reports database errors by signal, not by return value; the last message is kept
    // so that remove can hand it back as RemovalResult::error.
    QObject::connect(model_.get(), &DatasetModel::databaseError, [this](const QString& message) {
        lastError_ = message;
    });
    model_->setCaptionFunction([](const QString& field) {
        return field == kPhrase ? QStringLiteral("Bounce Message") : field;
    });
}

BouncePhrases::~BouncePhrases()
{
    close();
}

void BouncePhrases::open()
{
    fibBounce_->open();
    // Every row is read at once, so rowCount and the scan in settleSavedPhrase cover the whole
    // table.
    fibBounce_->fetchAll();
    // A save from an earlier opening is never settled against the freshly read rows.
    savedId_.clear();
    model_->reset();
}

void BouncePhrases::close()
{
    // A row started but never posted is dropped before the dataset closes.
    model_->discardPendingRow();
    fibBounce_->close();
    model_->reset();
    TransForm_->rollbackQuietly();
}

int BouncePhrases::rowCount() const
{
    return model_->rowCount();
}

QString BouncePhrases::phrase(int row) const
{
    // For example, a stored "Undeliverable   " comes back as "Undeliverable", and a phrase of
    // blanks comes back empty.
    return fibBounce_->value(row, kPhrase).toString().trimmed();
}

QString BouncePhrases::id(int row) const
{
    return fibBounce_->value(row, kId).toString();
}

bool BouncePhrases::beforeDelete(Dataset& phrases, int row)
{
    // Throws when the register cannot be asked: the deletion then fails
    // with the database's message.
    if (!IsBounceMessageInUse(dm_, phrases.value(row, kId).toString()))
        return true;
    // Set before the callback is tried, so remove sees the refusal even when no `refused` handler
    // is set.
    wasRefused_ = true;
    if (refused)
        refused(BounceMessageInUseText());
    return false;
}

BouncePhrases::RemovalResult BouncePhrases::remove(int row)
{
    RemovalResult result;
    // An out-of-range row returns the default Failed with an empty error.
    if (row < 0 || row >= model_->rowCount())
        return result;
    // The hooks only ever set these members, so a value left over from an earlier deletion would
    // misclassify this one.
    wasRefused_ = false;
    lastError_.clear();
    if (model_->deleteRow(row)) {
        result.outcome = Removal::Deleted;
    } else if (wasRefused_) {
        result.outcome = Removal::Refused;
    } else {
        result.outcome = Removal::Failed;
        result.error = lastError_;
    }
    // Reset again so the flag describes only the deletion made inside remove.
    wasRefused_ = false;
    return result;
}

bool BouncePhrases::settleSavedPhrase()
{
    // savedId_ is cleared whatever happens below, so each save is settled at most once; a call
    // with no save since the last one returns false at once.
    const QString saved = std::exchange(savedId_, QString());
    if (saved.isEmpty() || !fibBounce_->active())
        return false;
    for (int row = 0; row < fibBounce_->rowCount(); ++row) {
        // The row is found by id, not by position; the pending row is passed over.
        if (row == model_->pendingRow() || fibBounce_->value(row, kId).toString() != saved)
            continue;
        // The first matching row decides. A saved "   " trims to empty and goes to remove(), where
        // a register reference still refuses it.
        if (!phrase(row).isEmpty())
            return false;
        return remove(row).outcome == Removal::Deleted;
    }
    return false;
}

} // namespace mox
