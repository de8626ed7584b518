/*
 * Matching here goes through AsciiUpper, which folds only a to z. Because a folded text keeps the
 * length of the original, a position found in it also holds in the original line.
 */
#include "MessageRules.h"

namespace mox {

QString AsciiUpper(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return upper;
}

bool SubjectContainsRule(const QString& subject, const QString& rule)
{
    const QString wanted = AsciiUpper(rule.trimmed());
    return !wanted.isEmpty() && AsciiUpper(subject).contains(wanted);
}

std::optional<QString> FindLabelValue(const QStringList& lines, const QString& label, const QString& separator)
{
    const QString key = AsciiUpper(label.trimmed() + separator.trimmed());
    // The key is empty only when both the label and the separator are blank; an empty key would
    // match at position 0 of every line.
    if (key.isEmpty())
        return std::nullopt;
    std::optional<QString> value;
    for (const QString& line : lines) {
        const qsizetype at = AsciiUpper(line).indexOf(key);
        if (at >= 0)
            value = line.mid(at + key.size()).trimmed();
    }
    return value;
}

QStringList RequestTextLines(const IncomingMessage& message)
{
    QStringList lines = message.bodyLines();
    for (const IncomingPart& part : message.parts()) {
        if (part.contentType == QLatin1String("text/plain")) {
            lines += part.lines;
            // Only the first text/plain part is added.
            break;
        }
    }
    return lines;
}

std::optional<QVariant> ExtractRuleValue(const QString& emailTxt, const QString& separator,
                                         const IncomingMessage& message)
{
    const QString rule = emailTxt.trimmed();
    // Tokens are compared after trimming, with exact case.
    if (rule == QLatin1String("*email subject"))
        return QVariant(message.subject());
    if (rule == QLatin1String("*email address"))
        return QVariant(message.senderAddress());
    if (rule == QLatin1String("*email date"))
        return message.date().isValid() ? QVariant(message.date()) : QVariant();
    if (rule == QLatin1String("*email text")) {
        QString text;
        for (const QString& line : RequestTextLines(message))
            text += line + QStringLiteral("\r\n");
        return QVariant(text);
    }
    if (std::optional<QString> value = FindLabelValue(RequestTextLines(message), emailTxt, separator))
        return QVariant(*value);
    return std::nullopt;
}

} // namespace mox
