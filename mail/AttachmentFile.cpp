/*
 * Reads an attachment file whole into memory and records its bare file name and a MIME type taken
 * from its extension. Any failure to open or read the file becomes a MessageError that names the
 * path and the reason.
 */
#include "AttachmentFile.h"

#include "MessageError.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace mox {

AttachmentFile ReadAttachmentFile(const QFileInfo& file)
{
    QFile input(file.filePath());
    // Both failure points throw the same text, built with the error string of the QFile.
    auto fail = [&] {
        throw MessageError(QStringLiteral("The attachment %1 cannot be read: %2")
                               .arg(file.filePath(), input.errorString())
                               .toStdString());
    };
    if (!input.open(QIODevice::ReadOnly))
        fail();
    AttachmentFile attachment;
    attachment.bytes = input.readAll();
    // readAll does not report failure through its result, so the device's error is checked
    // afterwards.
    if (input.error() != QFileDevice::NoError)
        fail();
    attachment.fileName = file.fileName();
    attachment.mimeType = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name();
    // Any type name without a slash falls back to the generic binary type.
    if (!attachment.mimeType.contains(u'/'))
        attachment.mimeType = QStringLiteral("application/octet-stream");
    return attachment;
}

} // namespace mox
