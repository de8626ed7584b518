#pragma once
// An attachment read into memory, so that a file sent to many recipients is
// read and typed once rather than once per message.
#include <QByteArray>
#include <QString>

class QFileInfo;

namespace mox {

struct AttachmentFile {
    QString fileName; // without folder
    QString mimeType; // "type/subtype": by the extension, or application/octet-stream
    QByteArray bytes;
};

// Throws MessageError when the file cannot be read.
AttachmentFile ReadAttachmentFile(const QFileInfo& file);

} // namespace mox
