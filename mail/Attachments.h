#pragma once
#include <QStringList>

namespace mox {

// Appends to paths the attachment files of a message that exist; a missing
// file is left out without a word. A database error ends the loop quietly
// and keeps what was found so far. Always true.
bool AddAttachments(qint64 responderId, int sequenceNo, QStringList& paths);

} // namespace mox
