#pragma once
// One message of an auto-responder as the response editor holds it: its
// TBLRESPONDER row, found by (auto-responder, number) and created with
// FOLLOWWHEN 0 and DELAY 0 when there is none, and its attachment rows.
// The row runs in a transaction of its own that commits every save; saves
// are quiet (a failure keeps the edits in hand and returns false).
#include "Dataset.h"
#include "Transaction.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace mox {

class TdmFIB;

struct MessageAttachment {
    QString id;       // the row's ID, kept for deleting it
    QString fileName; // the full path, as stored
};

class ResponseMessage {
public:
    explicit ResponseMessage(TdmFIB& dm);
    ~ResponseMessage();
    ResponseMessage(const ResponseMessage&) = delete;
    ResponseMessage& operator=(const ResponseMessage&) = delete;

    // Opens the message, creating its row when there is none, then its
    // attachments. False, with nothing open, when the row can be neither
    // read nor created.
    bool open(int responderId, int followUpNo);
    // Saves pending edits quietly and closes the row and the attachments.
    void close();
    bool isOpen() const;

    int responderId() const { return responderId_; }
    int followUpNo() const { return followUpNo_; }

    // A column of the row (its edit buffer while edited). Text columns come
    // without the blank padding; the two bodies come exactly as stored.
    QString text(const QString& column) const;
    QVariant value(const QString& column) const;
    // Puts a value into the row, which goes into edit state; false when the
    // row cannot take it (not open, or gone).
    bool setValue(const QString& column, const QVariant& value);
    bool isEdited() const;
    // Stores pending edits; false when that failed (the edits are kept).
    bool saveQuietly();

    // The dataset the editors bind to.
    Dataset& row() { return row_; }

    // The attachments as last read.
    const QList<MessageAttachment>& attachments() const { return attachments_; }
    void reloadAttachments();
    // Why a file cannot be attached as it is: its path does not fit the
    // column or holds characters the database cannot keep, so the row would
    // name another file. Empty when it can.
    QString attachmentProblem(const QString& path) const;
    // Appends an attachment row for the file and reloads; false when the
    // row could not be stored.
    bool addAttachment(const QString& path);
    // Deletes one attachment row (never the file) in the shared write
    // transaction and reloads. Throws the database's error after rolling
    // back.
    void deleteAttachment(const QString& id);

private:
    TdmFIB& dm_;
    Transaction transaction_;
    Dataset row_;
    Dataset attachmentRows_;
    QList<MessageAttachment> attachments_;
    int responderId_ = 0;
    int followUpNo_ = 0;
};

} // namespace mox
