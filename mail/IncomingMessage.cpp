#include "IncomingMessage.h"

#include "GMimeHandles.h"
#include "TextLines.h"

#include <cstring>

namespace mox {
namespace {

// Text in an unknown or undeclared charset is read the way GMime reads such
// header text: UTF-8 when valid, otherwise its fallback charsets.
QString textFrom8Bit(const char* text, size_t length)
{
    if (!text || length == 0)
        return {};
    if (g_utf8_validate(text, static_cast<gssize>(length), nullptr))
        return QString::fromUtf8(text, static_cast<qsizetype>(length));
    GCharPtr decoded(g_mime_utils_decode_8bit(nullptr, text, length));
    return QString::fromUtf8(decoded.get());
}

QString textFrom8Bit(const char* text)
{
    return text ? textFrom8Bit(text, std::strlen(text)) : QString();
}

QString contentTypeOf(GMimeObject* object)
{
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (!type)
        return QStringLiteral("text/plain");
    GCharPtr mimeType(g_mime_content_type_get_mime_type(type));
    return QString::fromUtf8(mimeType.get()).toLower();
}

QString decodedText(GMimeTextPart* part)
{
    if (!g_mime_part_get_content(GMIME_PART(part)))
        return {};
    GCharPtr text(g_mime_text_part_get_text(part));
    return textFrom8Bit(text.get());
}

// The content of a leaf part with its transfer encoding undone.
QString decodedContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content)
        return {};
    auto stream = AdoptGObject(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return textFrom8Bit(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

QString fullText(GMimeMessagePart* part)
{
    GMimeMessage* embedded = g_mime_message_part_get_message(part);
    if (!embedded)
        return {};
    GCharPtr text(g_mime_object_to_string(GMIME_OBJECT(embedded), nullptr));
    return textFrom8Bit(text.get());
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
        parts.append({type, SplitLines(decodedContent(GMIME_PART(object)))});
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
