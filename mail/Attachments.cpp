/*
 * Collects the stored attachment paths of one auto-responder message and keeps only entries that
 * name an existing regular file.
 */
#include "Attachments.h"

#include "DataModuleAccess.h"

#include <QFileInfo>

namespace mox {

bool AddAttachments(qint64 responderId, int sequenceNo, QStringList& paths)
{
    try {
        SharedReadQuery q(QStringLiteral("SELECT FILENAME FROM TBLATTACHMENT WHERE IDRESPONSE = :IDRESPONSE AND FOLLOWUP = :FOLLOWUP"));
        q->setParam(QStringLiteral("IDRESPONSE"), responderId);
        q->setParam(QStringLiteral("FOLLOWUP"), sequenceNo);
        q->exec();
        while (q->next()) {
            const QString file = q->field(0).asString().trimmed();
            // Names are trimmed before the check; isFile is false both for a missing path and for
            // a folder.
            if (QFileInfo(file).isFile())
                paths.append(file);
        }
    } catch (const DatabaseError&) {
    }
    return true;
}

} // namespace mox
