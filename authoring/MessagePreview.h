#pragma once
// The response editor's preview without a window: a message as the pass
// would send it to one subscriber of the auto-responder's list table. The
// bodies are merged by the pass's own merge over the subscriber's row, the
// company details and the auto-responder's values; the subject goes out as
// written, as the pass sends it.
#include <QString>

#include <stdexcept>

namespace mox {

class TdmFIB;

// The message being edited, as it stands (saved or not).
struct MessageTexts {
    QString title; // the sequence message's title ("[*Responder Title]")
    QString subject;
    QString html;
    QString plain;
};

struct MessagePreview {
    QString subject;
    QString html;      // empty when the message goes out without an HTML part
    QString plain;     // empty when it goes out without a plain part
    QString address;   // EMAIL of the row merged with
    QString listTable; // the list table the row is from
};

// Why there is nothing to show; the text is meant for the user.
class MessagePreviewError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};

// Merges texts with the first row of the list table (in address order), or
// with the row whose EMAIL is address when one is given. Throws
// MessagePreviewError when the auto-responder, its list table or the row
// cannot be found, and DatabaseError when reading fails.
MessagePreview previewMessage(TdmFIB& dm, qint64 responderId, const MessageTexts& texts,
                              const QString& address = QString());

} // namespace mox
