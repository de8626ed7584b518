#pragma once
// Reading built messages back with GMime, for the checks of the tests.
#include "GMimeHandles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mox::test {

inline GObjectPtr<GMimeMessage> ParseWithGMime(const QByteArray& bytes)
{
    EnsureGMimeReady();
    auto stream = AdoptGObject(g_mime_stream_mem_new_with_buffer(bytes.constData(),
                                                                 static_cast<size_t>(bytes.size())));
    auto parser = AdoptGObject(g_mime_parser_new_with_stream(stream.get()));
    return AdoptGObject(g_mime_parser_construct_message(parser.get(), nullptr));
}

// The lines of the top header block as written, up to the blank line.
inline QList<QByteArray> HeaderBlockLines(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    return bytes.left(end < 0 ? bytes.size() : end).split('\n');
}

// Field names of the top header block in order (continuation lines skipped).
inline QStringList HeaderNames(const QByteArray& bytes)
{
    QStringList names;
    for (const QByteArray& line : HeaderBlockLines(bytes)) {
        if (!line.isEmpty() && line.at(0) != ' ' && line.at(0) != '\t')
            names.append(QString::fromUtf8(line.left(line.indexOf(':'))));
    }
    return names;
}

inline bool HasOnlyCrLfLineEnds(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n' && (i == 0 || bytes.at(i - 1) != '\r'))
            return false;
        if (bytes.at(i) == '\r' && (i + 1 == bytes.size() || bytes.at(i + 1) != '\n'))
            return false;
    }
    return true;
}

inline QString MimeTypeOf(GMimeObject* object)
{
    GCharPtr type(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object)));
    return QString::fromUtf8(type.get());
}

// The bytes of a leaf part with the transfer encoding undone.
inline QByteArray DecodedBytes(GMimeObject* object)
{
    auto stream = AdoptGObject(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(object)), stream.get());
    const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
}

inline QString DecodedText(GMimeObject* object)
{
    GCharPtr text(g_mime_text_part_get_text(GMIME_TEXT_PART(object)));
    return QString::fromUtf8(text.get());
}

inline QString AddressAt(InternetAddressList* list, int index)
{
    return QString::fromUtf8(internet_address_mailbox_get_addr(
        INTERNET_ADDRESS_MAILBOX(internet_address_list_get_address(list, index))));
}

inline QString NameAt(InternetAddressList* list, int index)
{
    return QString::fromUtf8(internet_address_get_name(internet_address_list_get_address(list, index)));
}

} // namespace mox::test
