#include "TextEncoding.h"

#include "TabularData.h"
#include "Win1251.h"

#include <QFile>

namespace mox {

namespace {
constexpr qsizetype HeadBytes = 256 * 1024;
const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);
} // namespace

DetectedEncoding detectEncoding(const QByteArray& head, TextEncoding fallback, bool wholeFile)
{
    if (head.startsWith(Utf8Bom))
        return {TextEncoding::Utf8, true};
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() converts lazily: only assigning the result runs it.
    QString text = decoder.decode(head);
    // A sequence cut by the end of the head is only broken when the head is
    // the whole file; a following line break shows it up.
    if (wholeFile)
        text = decoder.decode(QByteArrayView("\n", 1));
    const bool broken = decoder.hasError();
    return {broken ? fallback : TextEncoding::Utf8, false};
}

DetectedEncoding detectFileEncoding(const QString& path, TextEncoding fallback)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TabularError(QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString()).toStdString());
    const QByteArray head = file.read(HeadBytes);
    return detectEncoding(head, fallback, file.atEnd());
}

QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Windows1251:
        return QStringLiteral("Windows-1251");
    case TextEncoding::Latin1:
        return QStringLiteral("Latin-1");
    }
    return QString();
}

TextDecoder::TextDecoder(TextEncoding encoding) : encoding_(encoding), utf8_(QStringDecoder::Utf8) {}

QString TextDecoder::decode(const char* data, qsizetype size)
{
    switch (encoding_) {
    case TextEncoding::Utf8:
        return utf8_.decode(QByteArrayView(data, size));
    case TextEncoding::Windows1251:
        return FromWin1251(data, static_cast<int>(size));
    case TextEncoding::Latin1:
        return QString::fromLatin1(data, size);
    }
    return QString();
}

QString TextDecoder::finish()
{
    if (encoding_ != TextEncoding::Utf8)
        return QString();
    // A sequence cut by the end of the file: the stateful decoder holds its
    // bytes; a stateless decode of nothing does not flush them, so feed a
    // byte that ends any sequence and drop what it decodes to.
    QString rest = utf8_.decode(QByteArrayView("\n", 1));
    rest.chop(1);
    return rest;
}

QByteArray encodeText(const QString& text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Windows1251:
        return ToWin1251(text);
    case TextEncoding::Latin1: {
        QByteArray bytes;
        bytes.reserve(text.size());
        for (QChar c : text)
            bytes.append(c.unicode() < 256 ? char(c.unicode()) : '?');
        return bytes;
    }
    }
    return QByteArray();
}

} // namespace mox
