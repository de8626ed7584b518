#pragma once
// The HTML body of a message as text: what the visual editor hands back
// around the root element it serialises, how a character the database
// cannot hold is kept, and how HTML files are read and written.
#include <QByteArray>
#include <QString>

namespace mox {

// Every character the database's WIN1251 text cannot hold becomes a
// numeric character reference ("&#233;"), which reads the same in HTML,
// instead of the '?' the database would store.
QString HtmlForStorage(const QString& html);

// text with the line ends of reference: CR LF throughout when reference
// uses CR LF (as imported files do), otherwise unchanged. HTML reads both
// the same; the editors hand back bare LF.
QString WithLineEndsOf(const QString& reference, const QString& text);

// A whole document after visual editing: the stored text's own prologue
// (document-type line, leading comments and blanks, exactly as they were)
// before rootMarkup, the serialised root element, and the stored text's
// trailing blanks after it; in the stored text's line ends.
QString EditedDocument(const QString& storedHtml, const QString& rootMarkup);

// The text the visual editor is given: without the trailing blanks, which
// a browser would move into the body and hand back there.
QString DocumentForEditing(const QString& storedHtml);

// The text of an HTML file's bytes: by its byte-order mark, else by the
// character set its meta tag declares, else UTF-8 when the bytes are valid
// UTF-8, else Windows-1252.
QString DecodeHtmlFile(const QByteArray& bytes);

// The imported text as the message keeps it: the file's lines joined with
// CR LF, with a line break after the last line.
QString ImportedHtmlText(const QString& fileText);

// The bytes an export writes: in the character set the document declares
// when that set can hold the whole text, otherwise UTF-8 (with a byte-order
// mark when another set was declared, so that readers take UTF-8).
QByteArray HtmlFileBytes(const QString& html);

} // namespace mox
