#include "IncomingMessage.h"

#include "GMimeHandles.h"
#include "TextLines.h"

#include <QByteArrayView>

namespace mox {
namespace {

// One stretch of text without NUL bytes. Text in an unknown or undeclared
// charset is read the way GMime reads such header text: UTF-8 when valid,
// otherwise its fallback charsets.
QString textOfStretch(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr))
        return QString::fromUtf8(bytes);
    GCharPtr decoded(g_mime_utils_decode_8bit(nullptr, bytes.data(), static_cast<size_t>(bytes.size())));
    return QString::fromUtf8(decoded.get());
}

// A NUL byte is no text; it becomes a replacement character, and the text
// after it is read as well: a stray NUL must not hide the lines behind it.
// GLib's decoders stop at NUL, so each stretch between NULs is read alone.
QString textFrom8Bit(QByteArrayView bytes)
{
    QString text;
    for (;;) {
        const qsizetype nul = bytes.indexOf('\0');
        text += textOfStretch(nul < 0 ? bytes : bytes.first(nul));
        if (nul < 0)
            return text;
        text += QChar(QChar::ReplacementCharacter);
        bytes = bytes.sliced(nul + 1);
    }
}

QString contentTypeOf(GMimeObject* object)
{
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (!type)
        return QStringLiteral("text/plain");
    GCharPtr mimeType(g_mime_content_type_get_mime_type(type));
    return QString::fromUtf8(mimeType.get()).toLower();
}

// Everything written to a memory stream, with its length: the text may hold
// NUL bytes.
QByteArrayView bytesOf(GMimeStream* memoryStream)
{
    const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memoryStream));
    return QByteArrayView(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
}

// The content of a leaf part with its transfer encoding undone and, when a
// charset is given and known, converted from it to UTF-8.
QString decodedContent(GMimePart* part, const char* charset)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return {};
    auto stream = AdoptGObject(g_mime_stream_mem_new());
    {
        auto filtered = AdoptGObject(g_mime_stream_filter_new(stream.get()));
        if (charset) {
            if (auto toUtf8 = AdoptGObject(g_mime_filter_charset_new(charset, "utf-8")))
                g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), toUtf8.get());
        }
        g_mime_data_wrapper_write_to_stream(content, filtered.get());
        g_mime_stream_flush(filtered.get());
    }
    return textFrom8Bit(bytesOf(stream.get()));
}

QString decodedText(GMimeTextPart* part)
{
    return decodedContent(GMIME_PART(part), g_mime_text_part_get_charset(part));
}

QString fullText(GMimeMessagePart* part)
{
    GMimeMessage* embedded = g_mime_message_part_get_message(part);
    if (!embedded)
        return {};
    auto stream = AdoptGObject(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(embedded), nullptr, stream.get());
    return textFrom8Bit(bytesOf(stream.get()));
}

void collectParts(GMimeObject* object, QList<IncomingPart>& parts)
{
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            collectParts(g_mime_multipart_get_part(multipart, i), parts);
        return;
    }
    const QString type = contentTypeOf(object);
    if (GMIME_IS_MESSAGE_PART(object))
        parts.append({type, SplitLines(fullText(GMIME_MESSAGE_PART(object)))});
    else if (GMIME_IS_TEXT_PART(object))
        parts.append({type, SplitLines(decodedText(GMIME_TEXT_PART(object)))});
    else if (GMIME_IS_PART(object) && type.startsWith(QStringLiteral("message/")))
        parts.append({type, SplitLines(decodedContent(GMIME_PART(object), nullptr))});
}

// The first mailbox of the From list, looking into groups.
InternetAddressMailbox* firstMailbox(InternetAddressList* list)
{
    if (!list)
        return nullptr;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            return INTERNET_ADDRESS_MAILBOX(address);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            if (InternetAddressMailbox* member = firstMailbox(
                    internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address))))
                return member;
        }
    }
    return nullptr;
}

QDateTime toQDateTime(GDateTime* date)
{
    if (!date)
        return {};
    const qint64 seconds = g_date_time_to_unix(date);
    const int offsetSeconds = static_cast<int>(g_date_time_get_utc_offset(date) / G_TIME_SPAN_SECOND);
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, offsetSeconds);
}

} // namespace

IncomingMessage::IncomingMessage(const QByteArray& raw)
{
    EnsureGMimeReady();
    auto stream = AdoptGObject(g_mime_stream_mem_new_with_buffer(raw.constData(),
                                                                 static_cast<size_t>(raw.size())));
    auto parser = AdoptGObject(g_mime_parser_new_with_stream(stream.get()));
    auto message = AdoptGObject(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message || g_mime_header_list_get_count(g_mime_object_get_header_list(GMIME_OBJECT(message.get()))) == 0)
        throw MessageError("The text received is not a mail message: it has no readable header");

    subject_ = textFrom8Bit(g_mime_message_get_subject(message.get()));
    if (InternetAddressMailbox* sender = firstMailbox(g_mime_message_get_from(message.get()))) {
        senderAddress_ = textFrom8Bit(internet_address_mailbox_get_addr(sender));
        senderName_ = textFrom8Bit(internet_address_get_name(INTERNET_ADDRESS(sender)));
    }
    date_ = toQDateTime(g_mime_message_get_date(message.get()));

    GMimeObject* body = g_mime_message_get_mime_part(message.get());
    if (!body)
        return;
    if (GMIME_IS_MULTIPART(body))
        bodyLines_ = SplitLines(textFrom8Bit(g_mime_multipart_get_prologue(GMIME_MULTIPART(body))));
    else if (GMIME_IS_TEXT_PART(body)) {
        bodyLines_ = SplitLines(decodedText(GMIME_TEXT_PART(body)));
        return;
    }
    collectParts(body, parts_);
}

QStringList IncomingMessage::bounceSearchLines() const
{
    QStringList lines = bodyLines_;
    for (const IncomingPart& part : parts_)
        lines += part.lines;
    return lines;
}

} // namespace mox
