/*
 * Finds the tag anywhere in the line, ignoring case, and returns the trimmed text after its first
 * occurrence.
 */
#include "BounceLine.h"

namespace mox {

QString GetDestEmailFromLine(const QString& line)
{
    const QString tag = QString::fromLatin1(DestEmailTag);
    const qsizetype at = line.indexOf(tag, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    return line.mid(at + tag.size()).trimmed();
}

} // namespace mox
