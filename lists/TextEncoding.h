#pragma once
// The character encodings of delimited text files: telling which one a file
// to import is written in, decoding it piece by piece as it streams in, and
// encoding exported text.
#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace mox {

enum class TextEncoding { Utf8, Windows1251, Latin1 };

struct DetectedEncoding {
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false; // a UTF-8 BOM opens the file
};

// A UTF-8 BOM, or text that is valid UTF-8, means UTF-8; anything else is
// taken to be in the fallback (Windows-1251 or Latin-1, the user's choice).
// `head` is the start of the file; `wholeFile` says the head is all of it,
// so that a multi-byte sequence cut at its end counts as broken.
DetectedEncoding detectEncoding(const QByteArray& head, TextEncoding fallback, bool wholeFile);
// Reads the head of the file and detects as above. Throws TabularError
// when the file cannot be read.
DetectedEncoding detectFileEncoding(const QString& path, TextEncoding fallback);

// A name for the user: "UTF-8", "Windows-1251", "Latin-1".
QString encodingName(TextEncoding encoding);

// Decodes a byte stream fed in pieces of any size; a UTF-8 sequence split
// between two pieces comes out whole.
class TextDecoder {
public:
    explicit TextDecoder(TextEncoding encoding);
    QString decode(const char* data, qsizetype size);
    // What is left at the end of the stream (a cut sequence as U+FFFD).
    QString finish();

private:
    TextEncoding encoding_;
    QStringDecoder utf8_;
};

// Characters the encoding cannot hold become "?".
QByteArray encodeText(const QString& text, TextEncoding encoding);

} // namespace mox
