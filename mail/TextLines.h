#pragma once
// Splitting mail text into lines and joining lines for the wire.
#include <QString>
#include <QStringList>

namespace mox {

// Splits at CR LF, a lone CR or a lone LF. A line break at the very end does
// not start another (empty) line; an empty text gives no lines.
QStringList SplitLines(const QString& text);

// The text with every line break made CR LF, the canonical form of text in
// a MIME message.
QString WithCrLf(const QString& text);

} // namespace mox
