/*
 * Builds the bytes and SMTP envelope of sequence messages and test messages on top of the
 * MimeWriting helpers. Both builders check every address and header text first, so a bad field
 * throws before any GMime object is made. They then set headers in a fixed order, attach the body
 * parts, and serialise with CR LF. FollowUpMessageId derives a repeatable Message-ID from the
 * responder, sequence number, subscriber row and send date.
 */
#include "OutgoingMessage.h"

#include "MimeWriting.h"
#include "TextLines.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>

namespace mox {
namespace {

// RFC 5322 allows at most 998 octets on a line.
constexpr qsizetype MaxLineOctets = 998;

// Text that holds only whitespace counts as blank, so an HTML or plain field of spaces and line
// breaks adds no part.
bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// A line cut into pieces of at most MaxLineOctets octets of UTF-8, never
// inside a character.
QStringList wireSizedPieces(const QString& line)
{
    QStringList pieces;
    QString piece;
    qsizetype octets = 0;
    for (qsizetype i = 0; i < line.size();) {
        // A surrogate pair is moved as one character so a cut never falls between its halves. A
        // lone high surrogate at the end of the line is taken on its own.
        const qsizetype width = (line.at(i).isHighSurrogate() && i + 1 < line.size()) ? 2 : 1;
        const QString character = line.mid(i, width);
        const qsizetype characterOctets = character.toUtf8().size();
        // A piece is closed before the character that would push it over the limit. For example,
        // 1000 ASCII characters give pieces of 998 and 2. A line of 500 three-octet characters
        // gives pieces of 332 and 168 characters, because 333 × 3 = 999.
        if (octets + characterOctets > MaxLineOctets) {
            pieces.append(piece);
            piece.clear();
            octets = 0;
        }
        piece += character;
        octets += characterOctets;
        i += width;
    }
    // The last piece is always appended, so an empty line yields one empty piece and blank lines
    // survive in the preamble.
    pieces.append(piece);
    return pieces;
}

// The HTML lines as the text before the first part. Readers never show it;
// over-long lines are cut so that the message stays within the line limit.
QByteArray preambleFrom(const QString& html)
{
    QStringList lines;
    for (const QString& line : SplitLines(html))
        lines += wireSizedPieces(line);
    // Lines are rejoined with CR LF because the prologue goes into the serialised message as it
    // is.
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

// The domain of an address, when it is a plain dot-atom; the Message-ID
// must stay well-formed whatever the address holds.
QString messageIdDomain(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    // Everything after the last '@' is taken, trimmed and lower-cased. A text with no '@' gives an
    // empty domain and so falls back to localhost.
    const QString domain = at < 0 ? QString() : address.mid(at + 1).trimmed().toLower();
    static const QString allowed = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789-.");
    // Only letters, digits, hyphens and dots are accepted, with no leading, trailing or doubled
    // dot. A bracketed literal or a name with an underscore therefore yields "localhost".
    const bool plain = !domain.isEmpty() && !domain.startsWith(QLatin1Char('.')) && !domain.endsWith(QLatin1Char('.'))
        && !domain.contains(QStringLiteral(".."))
        && std::all_of(domain.begin(), domain.end(), [](QChar c) { return allowed.contains(c); });
    return plain ? domain : QStringLiteral("localhost");
}

} // namespace

QString FollowUpMessageId(qint64 responderId, int sequenceNo, const QString& subscriberRowId, QDate sendDate,
                          const QString& fromEmail)
{
    // The row id may hold anything; its digest keeps the left part an atom.
    const QByteArray row = QCryptographicHash::hash(subscriberRowId.trimmed().toUtf8(), QCryptographicHash::Sha256)
                               .toHex()
                               .left(24);
    // The result has the shape "mox.<responder>.<sequence>.<24 hex>.<yyyyMMdd>@<domain>". A
    // negative sequence number is written with an "n" prefix instead of a minus, so -3 becomes
    // "n3" while 3 stays "3".
    return QStringLiteral("mox.%1.%2.%3.%4@%5")
        .arg(responderId)
        .arg(sequenceNo < 0 ? QStringLiteral("n%1").arg(-sequenceNo) : QString::number(sequenceNo))
        .arg(QString::fromLatin1(row), sendDate.toString(QStringLiteral("yyyyMMdd")), messageIdDomain(fromEmail));
}

OutgoingMessage::OutgoingMessage(QByteArray bytes, QString envelopeFrom, QStringList recipients)
    : bytes_(std::move(bytes)), envelopeFrom_(std::move(envelopeFrom)), recipients_(std::move(recipients))
{
}

// Every address and header text is validated before the message object exists, so a MessageError
// leaves nothing half-built and this object unassigned.
OutgoingMessage::OutgoingMessage(const OutgoingMessageFields& fields)
{
    EnsureGMimeReady();
    const QString fromEmail = ValidatedAddress(fields.fromEmail, QStringLiteral("sender address"));
    const QString recipient = ValidatedAddress(fields.recipient, QStringLiteral("recipient address"));
    const QString returnPath = ValidatedAddress(fields.returnPath, QStringLiteral("return path address"));
    const QString destEmail = ValidatedAddress(fields.destEmail, QStringLiteral("destination address"));
    RejectLineBreaks(fields.fromName, QStringLiteral("sender name"));
    RejectLineBreaks(fields.subject, QStringLiteral("subject"));

    auto message = AdoptGObject(g_mime_message_new(FALSE));
    GMimeObject* messageObject = GMIME_OBJECT(message.get());
    // Ahead of all other headers: the bounce handling finds the recipient by
    // the "mox_Dest_Email:" line that bounce reports quote back.
    g_mime_object_append_header(messageObject, "Return-Path", returnPath.toUtf8().constData(), nullptr);
    g_mime_object_append_header(messageObject, "mox_Dest_Email", destEmail.toUtf8().constData(), nullptr);
    AddMailbox(message.get(), GMIME_ADDRESS_TYPE_FROM, fields.fromName, fromEmail);
    AddMailbox(message.get(), GMIME_ADDRESS_TYPE_REPLY_TO, fields.fromName, fromEmail);
    // The recipient address is used as its own display name, so the To line shows the address
    // twice.
    AddMailbox(message.get(), GMIME_ADDRESS_TYPE_TO, recipient, recipient);
    SetSubject(message.get(), fields.subject);
    SetDateNow(message.get());
    if (!fields.messageId.isEmpty()) {
        // A Message-ID with a line break is rejected here rather than with the other fields,
        // because it is checked only when one is given.
        RejectLineBreaks(fields.messageId, QStringLiteral("message id"));
        g_mime_message_set_message_id(message.get(), fields.messageId.toUtf8().constData());
    }

    // The body is multipart/mixed even when it holds just one text part or none. The HTML part,
    // when present, comes before the plain part, followed by the attachments.
    auto body = AdoptGObject(g_mime_multipart_new_with_subtype("mixed"));
    if (!isBlank(fields.html)) {
        g_mime_multipart_set_prologue(body.get(), preambleFrom(fields.html).constData());
        g_mime_multipart_add(body.get(), GMIME_OBJECT(MakeTextPart("html", fields.html).get()));
    } else {
        g_mime_multipart_set_prologue(body.get(), "This is a multi-part message in MIME format.");
    }
    if (!isBlank(fields.plain))
        g_mime_multipart_add(body.get(), GMIME_OBJECT(MakeTextPart("plain", fields.plain).get()));
    // Paths that are missing or point to a directory are skipped without error. A file that exists
    // but cannot be read makes MakeAttachmentPart throw.
    for (const QString& path : fields.attachmentPaths) {
        const QFileInfo file(path);
        if (file.isFile())
            g_mime_multipart_add(body.get(), GMIME_OBJECT(MakeAttachmentPart(file).get()));
    }
    for (const AttachmentFile& attachment : fields.attachments)
        g_mime_multipart_add(body.get(), GMIME_OBJECT(MakeAttachmentPart(attachment).get()));
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(body.get()));

    // The envelope sender is the validated From address, not the Return-Path header value, and the
    // single envelope recipient is the To address.
    bytes_ = SerialiseWithCrLf(message.get());
    envelopeFrom_ = fromEmail;
    recipients_ = QStringList{recipient};
}

// The test message has no multipart wrapper and no tracking headers. Reply-To and To carry only
// the address, without a display name.
OutgoingMessage BuildTestMessage(const QString& fromEmail, const QString& fromName,
                                 const QString& to, const QString& subject,
                                 const QString& bodyText)
{
    EnsureGMimeReady();
    const QString from = ValidatedAddress(fromEmail, QStringLiteral("sender address"));
    const QString recipient = ValidatedAddress(to, QStringLiteral("recipient address"));
    RejectLineBreaks(fromName, QStringLiteral("sender name"));
    RejectLineBreaks(subject, QStringLiteral("subject"));

    auto message = AdoptGObject(g_mime_message_new(FALSE));
    AddMailbox(message.get(), GMIME_ADDRESS_TYPE_FROM, fromName, from);
    AddMailbox(message.get(), GMIME_ADDRESS_TYPE_REPLY_TO, QString(), from);
    AddMailbox(message.get(), GMIME_ADDRESS_TYPE_TO, QString(), recipient);
    SetSubject(message.get(), subject);
    SetDateNow(message.get());
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(MakeTextPart("plain", bodyText).get()));

    return OutgoingMessage(SerialiseWithCrLf(message.get()), from, QStringList{recipient});
}

} // namespace mox
