/*
 * Reads the auto-responder row, sets up its SMTP settings, builds the outgoing message and sends
 * it through a sender made by the given factory. Each error gets one of the two ResponseTestError
 * stages by where it happens. Once a sender exists, a SenderSession ends the session on every
 * path.
 */
#include "ResponseTestMessage.h"

#include "Attachments.h"
#include "ClientSetup.h"
#include "MailAccess.h"
#include "OutgoingMessage.h"
#include "Query.h"
#include "RowView.h"
#include "SharedTransactions.h"
#include "TdmFIB.h"

#include <memory>
#include <optional>

namespace mox {

namespace {

std::optional<RowView> readAutoResponder(TdmFIB& dm, int responderId)
{
    ReadScope scope(dm.TransRead);
    Query q(dm.dbFBAuto, dm.TransRead);
    q.setSql(QStringLiteral("SELECT * FROM TBLAUTORESPONSE WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), responderId);
    q.exec();
    if (!q.next())
        return std::nullopt;
    return RowView::fromQuery(q);
}

// Ends the session whatever happens.
struct SenderSession {
    std::unique_ptr<MailSender> sender;
    ~SenderSession()
    {
        if (sender)
            sender->end();
    }
};

} // namespace

bool SendResponseTestMessage(TdmFIB& dm, MailClientFactory& clients, int responderId, int followUpNo,
                             const ResponseTestContent& content, const QString& address)
{
    using Stage = ResponseTestError::Stage;
    std::optional<RowView> responder;
    SmtpSettings settings;
    TlsSettings tls;
    std::optional<OutgoingMessage> message;
    try {
        responder = readAutoResponder(dm, responderId);
        if (!responder)
            throw ResponseTestError(Stage::BeforeSending, QStringLiteral("The auto-responder no longer exists"));
        SetupSmtpClient(*responder, settings, tls);
        // An empty host is not an error: false comes back before any connection is tried.
        if (settings.host.trimmed().isEmpty())
            return false;
        OutgoingMessageFields fields;
        fields.fromEmail = responder->text(QStringLiteral("FROMEMAIL"));
        fields.fromName = responder->text(QStringLiteral("FROMNAME"));
        fields.recipient = address;
        // Return-Path carries the sender's own address; the typed address is both recipient and
        // destination.
        fields.returnPath = fields.fromEmail;
        fields.destEmail = address;
        fields.subject = content.subject;
        fields.html = content.html;
        fields.plain = content.plain;
        AddAttachments(responderId, followUpNo, fields.attachmentPaths);
        message.emplace(fields);
    } catch (const ResponseTestError&) {
        throw;
    } catch (const std::exception& e) {
        throw ResponseTestError(Stage::BeforeSending, QString::fromUtf8(e.what()));
    }

    // Declared before the sender is made, so its destructor calls end() when connect or send
    // throws, as well as after success.
    SenderSession session;
    try {
        session.sender = clients.mailSender(settings, tls, MailSessionHooks{});
        session.sender->connect();
    } catch (const std::exception& e) {
        throw ResponseTestError(Stage::BeforeSending, QString::fromUtf8(e.what()));
    }
    try {
        // Only a failure in this call counts as WhileSending.
        session.sender->send(message->envelopeFrom(), message->recipients(), message->serialise());
    } catch (const std::exception& e) {
        throw ResponseTestError(Stage::WhileSending, QString::fromUtf8(e.what()));
    }
    return true;
}

} // namespace mox
