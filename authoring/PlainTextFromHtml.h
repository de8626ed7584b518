#pragma once
// A plain-text body made from an HTML one, for the response editor's "Make
// plain text from HTML": paragraphs, line breaks and lists are kept as
// lines, and every link is kept as "text (url)".
#include <QString>

namespace mox {

QString plainTextFromHtml(const QString& html);

} // namespace mox
