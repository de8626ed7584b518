#pragma once
// Reading a message as the POP3 client hands it over (RETR, or TOP n 0 for
// the header only).
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "MessageError.h"

namespace mox {

// One MIME part in reading order, as lines: text parts decoded, embedded
// messages (message/rfc822) as their full text. Parts that are neither text
// nor message/* are left out. A NUL byte reads as U+FFFD, and the text after
// it is kept.
struct IncomingPart {
    QString contentType; // "type/subtype", lower case
    QStringList lines;
};

class IncomingMessage {
public:
    // Throws MessageError when the bytes are not a mail message.
    explicit IncomingMessage(const QByteArray& raw);

    QString subject() const { return subject_; }             // decoded
    QString senderAddress() const { return senderAddress_; } // address of From, as written
    QString senderName() const { return senderName_; }       // display name of From, decoded
    QDateTime date() const { return date_; }                 // invalid when missing or unreadable

    // The text outside MIME parts: the decoded text of a single-part text
    // message, the preamble of a multipart one.
    QStringList bodyLines() const { return bodyLines_; }

    // Every text or message part, nested ones included, in order.
    QList<IncomingPart> parts() const { return parts_; }

    // Where a bounce report is searched: the body lines, then the lines of
    // every part in order.
    QStringList bounceSearchLines() const;

private:
    QString subject_;
    QString senderAddress_;
    QString senderName_;
    QDateTime date_;
    QStringList bodyLines_;
    QList<IncomingPart> parts_;
};

} // namespace mox
