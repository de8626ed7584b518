/*
 * Helpers that build the parts of an outgoing GMime message and serialise it. Addresses, names and
 * subjects are checked for line breaks and, for addresses, re-parsed strictly before they are set.
 * Text bodies are normalised to CR LF and given a 7-bit transfer encoding, and attachments are
 * base64 parts named after their file. SerialiseWithCrLf writes the finished message tree into
 * memory with DOS line ends, so it must be called last, once every header and part is in place.
 */
#include "MimeWriting.h"

#include "AttachmentFile.h"
#include "MessageError.h"
#include "TextLines.h"

#include <QFileInfo>

namespace mox {
namespace {

// Every rejection in this file goes through here, so callers see a single MessageError type whose
// text names the offending field.
[[noreturn]] void fail(const QString& text)
{
    throw MessageError(text.toStdString());
}

// The memory stream is made from the bytes passed in, and GMime copies them, so a temporary
// QByteArray from the caller is enough. DEFAULT encoding marks the content as raw and not yet
// encoded; the part's transfer encoding is chosen afterwards.
void setContent(GMimePart* part, const QByteArray& bytes)
{
    auto stream = AdoptGObject(g_mime_stream_mem_new_with_buffer(bytes.constData(),
                                                                 static_cast<size_t>(bytes.size())));
    auto wrapper = AdoptGObject(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
}

} // namespace

void RejectLineBreaks(const QString& value, const QString& what)
{
    for (const QChar c : value) {
        // NUL is rejected along with CR and LF because a header value must not end or break early
        // when it is passed on as a C string.
        if (c == u'\r' || c == u'\n' || c == QChar::Null)
            fail(QStringLiteral("The %1 contains a line break and cannot be used in a mail header").arg(what));
    }
}

// A text with a display name and angle brackets reads back as the bare address, which differs from
// the trimmed input, so it is rejected just like a group or a list of two addresses.
QString ValidatedAddress(const QString& text, const QString& what)
{
    const QString address = text.trimmed();
    RejectLineBreaks(address, what);
    const auto invalid = [&] {
        fail(QStringLiteral("The %1 \"%2\" is not exactly one valid e-mail address").arg(what, address));
    };
    // This is a cheap pre-check before parsing: a text with no '@', with '@' first, or with '@'
    // last never reaches GMime.
    const qsizetype at = address.lastIndexOf(u'@');
    if (at <= 0 || at == address.size() - 1)
        invalid();

    ParserOptionsPtr options(g_mime_parser_options_new());
    g_mime_parser_options_set_address_compliance_mode(options.get(), GMIME_RFC_COMPLIANCE_STRICT);
    const QByteArray utf8 = address.toUtf8();
    auto list = AdoptGObject(internet_address_list_parse(options.get(), utf8.constData()));
    if (!list || internet_address_list_length(list.get()) != 1)
        invalid();
    InternetAddress* parsed = internet_address_list_get_address(list.get(), 0);
    // The parser skips what it cannot read; only an address that reads back
    // whole, with nothing left over, is one valid address.
    if (!INTERNET_ADDRESS_IS_MAILBOX(parsed)
        || QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(parsed))) != address)
        invalid();
    return address;
}

void AddMailbox(GMimeMessage* message, GMimeAddressType type, const QString& name,
                const QString& address)
{
    // A name that is empty after trimming is passed as null, so the mailbox carries only the
    // address and no empty quoted name.
    const QByteArray nameUtf8 = name.trimmed().toUtf8();
    const QByteArray addressUtf8 = address.toUtf8();
    auto mailbox = AdoptGObject(internet_address_mailbox_new(
        nameUtf8.isEmpty() ? nullptr : nameUtf8.constData(), addressUtf8.constData()));
    // The utf-8 charset is what GMime uses to encode a non-ASCII display name as an encoded word.
    internet_address_set_charset(mailbox.get(), "utf-8");
    internet_address_list_add(g_mime_message_get_addresses(message, type), mailbox.get());
}

void SetSubject(GMimeMessage* message, const QString& subject)
{
    g_mime_message_set_subject(message, subject.toUtf8().constData(), "utf-8");
}

void SetDateNow(GMimeMessage* message)
{
    GDateTimePtr now(g_date_time_new_now_local());
    g_mime_message_set_date(message, now.get());
}

GObjectPtr<GMimePart> MakeTextPart(const char* subtype, const QString& text)
{
    GObjectPtr<GMimePart> part(GMIME_PART(g_mime_text_part_new_with_subtype(subtype)));
    setContent(part.get(), WithCrLf(text).toUtf8());
    // GMime would pick iso-8859-1 and 8bit by itself; the texts are UTF-8 and
    // must pass servers that only take 7-bit.
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part.get()), "charset", "utf-8");
    // Under the 7-bit constraint, pure ASCII text keeps a 7-bit encoding, and any other text gets
    // an encoding that GMime picks to keep every byte 7-bit.
    g_mime_part_set_content_encoding(
        part.get(), g_mime_part_get_best_content_encoding(part.get(), GMIME_ENCODING_CONSTRAINT_7BIT));
    return part;
}

GObjectPtr<GMimePart> MakeAttachmentPart(const QFileInfo& file)
{
    return MakeAttachmentPart(ReadAttachmentFile(file));
}

GObjectPtr<GMimePart> MakeAttachmentPart(const AttachmentFile& file)
{
    // The type and subtype are split at the first slash: "image/png" gives "image" and "png", and
    // a type with no slash gives an empty subtype.
    const QByteArray type = file.mimeType.section(u'/', 0, 0).toUtf8();
    const QByteArray subtype = file.mimeType.section(u'/', 1).toUtf8();
    auto part = AdoptGObject(g_mime_part_new_with_type(type.constData(), subtype.constData()));
    g_mime_part_set_filename(part.get(), file.fileName.toUtf8().constData());
    setContent(part.get(), file.bytes);
    g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
    return part;
}

QByteArray SerialiseWithCrLf(GMimeMessage* message)
{
    FormatOptionsPtr options(g_mime_format_options_new());
    // DOS newline format makes the writer emit CR LF, which is the form SMTP DATA needs.
    g_mime_format_options_set_newline_format(options.get(), GMIME_NEWLINE_FORMAT_DOS);
    auto stream = AdoptGObject(g_mime_stream_mem_new());
    if (g_mime_object_write_to_stream(GMIME_OBJECT(message), options.get(), stream.get()) < 0)
        fail(QStringLiteral("The message could not be written"));
    const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    // The byte array belongs to the memory stream, so its bytes are copied into a QByteArray
    // before the stream is released at the end of this scope.
    return QByteArray(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
}

} // namespace mox
