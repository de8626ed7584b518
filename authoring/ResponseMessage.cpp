/*
 * Keeps one TBLRESPONDER row and its TBLATTACHMENT rows in two datasets that share a private
 * read-committed transaction, both committing on each post. open() loads or creates the row, then
 * the attachments. The row is read at index 0 while browsing and through the edit buffer
 * otherwise. Attachment changes end in reloadAttachments(), which rebuilds the cached list from a
 * fresh query. close() saves quietly, drops both datasets and commits what is left of the
 * transaction.
 */
#include "ResponseMessage.h"

#include "Generators.h"
#include "Query.h"
#include "RecordId.h"
#include "SharedTransactions.h"
#include "TdmFIB.h"
#include "Win1251.h"

namespace mox {

namespace {

// FILENAME holds a full path of up to this many characters.
constexpr int kFileNameWidth = 255;

bool isBody(const QString& column)
{
    return column.compare(QLatin1String("TXTHTML"), Qt::CaseInsensitive) == 0
           || column.compare(QLatin1String("TXTPLAIN"), Qt::CaseInsensitive) == 0;
}

} // namespace

ResponseMessage::ResponseMessage(TdmFIB& dm)
    : dm_(dm),
      transaction_(dm.dbFBAuto, TransactionKind::ReadCommittedWait),
      row_(dm.dbFBAuto, transaction_),
      attachmentRows_(dm.dbFBAuto, transaction_)
{
    row_.setSelectSql(
        QStringLiteral("SELECT * FROM TBLRESPONDER WHERE IDRESPONSE = :IDRESPONSE AND FOLLOWUP = :FOLLOWUP"));
    row_.setUpdateTable(QStringLiteral("TBLRESPONDER"));
    row_.setKeyFields(QStringLiteral("ID"));
    row_.setAutoCommit(true);
    attachmentRows_.setSelectSql(
        QStringLiteral("SELECT * FROM TBLATTACHMENT WHERE IDRESPONSE = :IDRESPONSE AND FOLLOWUP = :FOLLOWUP"));
    attachmentRows_.setUpdateTable(QStringLiteral("TBLATTACHMENT"));
    attachmentRows_.setKeyFields(QStringLiteral("ID"));
    attachmentRows_.setAutoCommit(true);
}

ResponseMessage::~ResponseMessage()
{
    close();
}

bool ResponseMessage::open(int responderId, int followUpNo)
{
    responderId_ = responderId;
    followUpNo_ = followUpNo;
    try {
        row_.setParam(QStringLiteral("IDRESPONSE"), responderId);
        row_.setParam(QStringLiteral("FOLLOWUP"), followUpNo);
        row_.open();
        // A missing row is appended with an ID from GEN_RESPONDER, taken in this object's own
        // transaction, and posted at once, so an opened message always exists in the table.
        if (row_.rowCount() == 0) {
            // The column default of DELAY is 1; a new message goes out
            // without delay.
            row_.append();
            row_.setFieldValue(QStringLiteral("ID"), GenId(transaction_, QStringLiteral("GEN_RESPONDER")));
            row_.setFieldValue(QStringLiteral("IDRESPONSE"), responderId);
            row_.setFieldValue(QStringLiteral("FOLLOWUP"), followUpNo);
            row_.setFieldValue(QStringLiteral("FOLLOWWHEN"), 0);
            row_.setFieldValue(QStringLiteral("DELAY"), 0);
            row_.post();
        }
        attachmentRows_.setParam(QStringLiteral("IDRESPONSE"), responderId);
        attachmentRows_.setParam(QStringLiteral("FOLLOWUP"), followUpNo);
        attachmentRows_.open();
        attachmentRows_.fetchAll();
    } catch (const std::exception&) {
        // Any failure while reading or creating undoes everything: the pending insert is
        // cancelled, both datasets are closed and the transaction is rolled back, so isOpen()
        // reports false.
        row_.cancel();
        row_.close();
        attachmentRows_.close();
        transaction_.rollbackQuietly();
        return false;
    }
    reloadAttachments();
    return true;
}

void ResponseMessage::close()
{
    // Saving comes first so edits made before closing are stored; a failure is ignored here, and
    // the cancel that follows drops those edits.
    saveQuietly();
    row_.cancel();
    row_.close();
    attachmentRows_.cancel();
    attachmentRows_.close();
    attachments_.clear();
    // Guarded because a failed open has already rolled the transaction back; a failed commit is
    // rolled back without raising, since this also runs from the destructor.
    if (transaction_.active()) {
        try {
            transaction_.commit();
        } catch (const std::exception&) {
            transaction_.rollbackQuietly();
        }
    }
}

bool ResponseMessage::isOpen() const
{
    return row_.active() && row_.rowCount() > 0;
}

bool ResponseMessage::isEdited() const
{
    return row_.state() == Dataset::State::Edit || row_.state() == Dataset::State::Insert;
}

QVariant ResponseMessage::value(const QString& column) const
{
    if (!isOpen())
        return {};
    // While the row is edited the buffer is read, so callers see their own unsaved values;
    // otherwise the first fetched row is read.
    return isEdited() ? row_.fieldValue(column) : row_.value(0, column);
}

QString ResponseMessage::text(const QString& column) const
{
    const QString v = value(column).toString();
    return isBody(column) ? v : v.trimmed();
}

bool ResponseMessage::setValue(const QString& column, const QVariant& value)
{
    if (!isOpen())
        return false;
    try {
        // Only a browsing row is put into edit; a row already in edit or insert keeps its buffer,
        // so several setValue calls collect into one post.
        if (row_.state() == Dataset::State::Browse)
            row_.edit(0);
        row_.setFieldValue(column, value);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool ResponseMessage::saveQuietly()
{
    if (!isEdited())
        return isOpen();
    try {
        row_.post();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void ResponseMessage::reloadAttachments()
{
    attachments_.clear();
    try {
        // Closing and reopening re-runs the query with the parameters bound in open(), so rows
        // stored through other transactions, such as deleteAttachment's, are seen.
        attachmentRows_.close();
        attachmentRows_.open();
        attachmentRows_.fetchAll();
        for (int r = 0; r < attachmentRows_.rowCount(); ++r)
            attachments_.append({attachmentRows_.value(r, QStringLiteral("ID")).toString().trimmed(),
                                 attachmentRows_.value(r, QStringLiteral("FILENAME")).toString().trimmed()});
    } catch (const std::exception&) {
        // The list stays empty; the rows themselves are untouched.
    }
}

QString ResponseMessage::attachmentProblem(const QString& path) const
{
    // A path of 256 characters or more is refused, since FILENAME holds at most 255.
    if (path.size() > kFileNameWidth)
        return QStringLiteral("The path of this file is longer than the %1 characters an attachment can keep:\r%2")
            .arg(kFileNameWidth)
            .arg(path);
    // Round-trips the path through the Windows-1251 conversion; if any character comes back
    // different, the path cannot be stored as it is.
    if (FromWin1251(ToWin1251(path)) != path)
        return QStringLiteral("The path of this file holds characters the database cannot keep, so the file "
                              "could not be found when the message is sent:\r%1")
            .arg(path);
    return QString();
}

bool ResponseMessage::addAttachment(const QString& path)
{
    if (!attachmentRows_.active())
        return false;
    bool stored = true;
    try {
        attachmentRows_.append();
        // The ID comes from NewRecordId(), not a generator; the auto-responder and message number
        // are the ones given to open().
        attachmentRows_.setFieldValue(QStringLiteral("ID"), NewRecordId());
        attachmentRows_.setFieldValue(QStringLiteral("IDRESPONSE"), responderId_);
        attachmentRows_.setFieldValue(QStringLiteral("FOLLOWUP"), followUpNo_);
        attachmentRows_.setFieldValue(QStringLiteral("FILENAME"), path);
        attachmentRows_.post();
    } catch (const std::exception&) {
        attachmentRows_.cancel();
        stored = false;
    }
    reloadAttachments();
    return stored;
}

void ResponseMessage::deleteAttachment(const QString& id)
{
    {
        WriteScope scope(dm_.TransWrite);
        Query q(dm_.dbFBAuto, dm_.TransWrite);
        q.setSql(QStringLiteral("DELETE FROM TBLATTACHMENT WHERE ID = :ID"));
        q.setParam(QStringLiteral("ID"), id);
        q.exec();
        scope.commit();
    }
    reloadAttachments();
}

} // namespace mox
