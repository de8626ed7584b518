/*
 * Replaces each case-insensitive match of a placeholder, scanning the original text only.
 */
#include "TextReplace.h"

namespace mox {

QString ReplaceTextAll(const QString& text, const QString& oldText, const QString& newText)
{
    if (oldText.isEmpty())
        return text;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(oldText, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        result += QStringView(text).mid(from, at - from);
        result += newText;
        // Resuming past the match means that "{n}" replaced by "{n}{n}" in "{n}{N}" gives four
        // copies and never loops.
        from = at + oldText.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

} // namespace mox
