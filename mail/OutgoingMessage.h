#pragma once
// Outgoing mail as it goes on the wire: the sequence message layout with its
// tracking header lines and attachments, and the settings screens' single-part
// test message.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include "AttachmentFile.h"
#include "MessageError.h"

namespace mox {

// What a sequence message is built from. The texts are already merged.
struct OutgoingMessageFields {
    QString fromEmail;
    QString fromName;
    QString recipient;  // the To address, also its display name
    QString returnPath; // address of the "Return-Path: " line
    QString destEmail;  // address of the "mox_Dest_Email: " line
    QString subject;    // sent unchanged
    QString html;       // no HTML part when blank
    QString plain;      // no plain-text part when blank
    QStringList attachmentPaths; // files that do not exist are left out
    QList<AttachmentFile> attachments; // read before, added after attachmentPaths
    QString messageId;  // without angle brackets; GMime makes one when empty
};

// The Message-ID of a sequence message to one subscriber, without angle
// brackets: the same auto-responder, message number, subscriber row and
// send date always give the same one, so that a copy sent again after a
// crash between the server's acceptance and its record can be dropped by
// the recipient's mail store. The domain is the From address's.
QString FollowUpMessageId(qint64 responderId, int sequenceNo, const QString& subscriberRowId, QDate sendDate,
                          const QString& fromEmail);

// A built message: its bytes with CR LF line ends, ready for SMTP DATA, and
// its envelope.
//
// Every address must be exactly one valid address and no header value may
// hold a line break (CR, LF or NUL): otherwise building throws MessageError,
// so that text from mail can never add header lines. An attachment that
// exists but cannot be read also throws.
class OutgoingMessage {
public:
    // The layout: "Return-Path: ", "mox_Dest_Email: ", From, Reply-To, To,
    // Subject, Date, MIME-Version, Content-Type multipart/mixed; the HTML
    // lines as the preamble and a text/html part, a text/plain part, then the
    // attachments (base64, named by the file name without folder).
    explicit OutgoingMessage(const OutgoingMessageFields& fields);

    QByteArray serialise() const { return bytes_; }
    QString envelopeFrom() const { return envelopeFrom_; }
    QStringList recipients() const { return recipients_; }

private:
    OutgoingMessage(QByteArray bytes, QString envelopeFrom, QStringList recipients);
    friend OutgoingMessage BuildTestMessage(const QString&, const QString&, const QString&,
                                            const QString&, const QString&);

    QByteArray bytes_;
    QString envelopeFrom_;
    QStringList recipients_;
};

// The SMTP test message of the settings screens: From (fromEmail with
// fromName), Reply-To fromEmail, To, Subject, Date and one text/plain UTF-8
// part holding bodyText.
OutgoingMessage BuildTestMessage(const QString& fromEmail, const QString& fromName,
                                 const QString& to, const QString& subject,
                                 const QString& bodyText);

} // namespace mox
