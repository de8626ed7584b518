#pragma once
// How an auto-responder's settings are applied to an incoming message: the
// subscribe and unsubscribe texts to its subject, the extraction rules to
// its sender, subject, date and text.
#include "IncomingMessage.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace mox {

// Upper case for the ASCII letters a to z only; every other character, and
// so every position in the text, stays as it is.
QString AsciiUpper(const QString& text);

// The rule text, without blanks at either end, occurs in the subject,
// without regard to the case of ASCII letters. A blank rule never matches.
bool SubjectContainsRule(const QString& subject, const QString& rule);

// Label search: the key is the label (trimmed) followed by the separator
// (trimmed), found without regard to the case of ASCII letters in either;
// no blanks may stand between them in the line. The value of a line holding
// the key is the text right after the key, trimmed; the last such line wins.
// Nothing when no line holds the key, or the key is empty.
std::optional<QString> FindLabelValue(const QStringList& lines, const QString& label, const QString& separator);

// The text a subscription request is read for: the text outside MIME parts,
// then the first text/plain part. Mail programs that write HTML mail send the
// typed text only inside parts, where the labels would otherwise never be
// found.
QStringList RequestTextLines(const IncomingMessage& message);

// The value one extraction rule (EMAILTXT) takes from a message: the tokens
// "*email subject", "*email address", "*email date" and "*email text", or
// else the label search over the request's text lines. Nothing when the
// label is not found (the column then keeps its value).
std::optional<QVariant> ExtractRuleValue(const QString& emailTxt, const QString& separator,
                                         const IncomingMessage& message);

} // namespace mox
