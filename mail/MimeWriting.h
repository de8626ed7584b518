#pragma once
// Building blocks of outgoing messages on top of GMime. Header values are
// only ever handed to GMime's own setters, never pasted into header text.
#include <QByteArray>
#include <QString>

#include "GMimeHandles.h"

class QFileInfo;

namespace mox {

struct AttachmentFile;

// Throws MessageError when value holds CR, LF or NUL; what names the field.
void RejectLineBreaks(const QString& value, const QString& what);

// The trimmed text when it is exactly one valid address (no display name, no
// group, no second address); otherwise throws MessageError.
QString ValidatedAddress(const QString& text, const QString& what);

// Appends a mailbox to the From, Reply-To or To list; a display name that is
// not ASCII is encoded as UTF-8.
void AddMailbox(GMimeMessage* message, GMimeAddressType type, const QString& name,
                const QString& address);

// Sets the subject (encoded as UTF-8 where it is not ASCII).
void SetSubject(GMimeMessage* message, const QString& subject);

// Sets the Date header to the current local time.
void SetDateNow(GMimeMessage* message);

// A text/<subtype> part in UTF-8 with the text's line breaks made CR LF and a
// transfer encoding that keeps the part 7-bit.
GObjectPtr<GMimePart> MakeTextPart(const char* subtype, const QString& text);

// An attachment part: content type by the file's extension (or
// application/octet-stream), file name without folder, base64. Throws
// MessageError when the file cannot be read.
GObjectPtr<GMimePart> MakeAttachmentPart(const QFileInfo& file);
// The same from a file read before.
GObjectPtr<GMimePart> MakeAttachmentPart(const AttachmentFile& file);

// The whole message with CR LF line ends.
QByteArray SerialiseWithCrLf(GMimeMessage* message);

} // namespace mox
