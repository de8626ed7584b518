#pragma once
// A plain-text body made from an HTML one, for the response editor's "Make
// plain text from HTML": paragraphs, line breaks and lists are kept as
// lines, and every link is kept as "text (url)".
//
// What a reader would not see is left out: the head, styles, scripts,
// comments and elements hidden by their inline style (preheaders). Blanks
// collapse as in a browser; paragraphs and headings are set apart by a
// blank line; blocks, table cells and rows start new lines; list items
// read "- item" or "1. item", indented under their parent item. A link
// whose text is its address, or a picture link without alt text, shows the
// address alone; a mail link whose text is the address shows just that.
// Placeholders escaped in the HTML ("&lt;FIRSTNAME&gt;") are written in
// their bracket form, the one the plain-text merge replaces. Any markup is
// accepted; broken markup is read as a browser would.
#include <QString>

namespace mox {

QString plainTextFromHtml(const QString& html);

} // namespace mox
