/*
 * Runs the settings window's two account tests. Each builds client settings from the settings row,
 * connects, does its work and disconnects, then returns a note when the login went out without
 * encryption. The test message's subject, body lines and sender name are fixed strings.
 */
#include "SettingsMailTests.h"

#include "ClientSetup.h"
#include "OutgoingMessage.h"
#include "Pop3Client.h"
#include "RowView.h"
#include "SmtpClient.h"

namespace mox {

QString TestMessageSubject()
{
    return QStringLiteral("Test email from Velmora Auto-responder");
}

QStringList TestMessageLines()
{
    return {QStringLiteral("Welcome to Velmora Auto-responder"),
            QStringLiteral("If you have received this email then your SMTP settings are correct"),
            QStringLiteral("Thank you for using Velmora Auto-Responder"),
            QStringLiteral(" "),
            QStringLiteral("Velmora- https://www.velmora.example  https://support.velmora.example")};
}

QString TestMessageSenderName()
{
    return QStringLiteral("Velmora Autoresponder");
}

namespace {

QString LoginNote(const MailClient& client, const QString& host)
{
    // Read after disconnect, so the note describes the session just ended; the host is trimmed
    // before it goes into the text.
    return client.loginWasUnencrypted() ? UnencryptedLoginText(host.trimmed()) : QString();
}

} // namespace

QString WithTestNote(const QString& result, const QString& note)
{
    // An empty note leaves the result unchanged.
    return note.isEmpty() ? result : result + QLatin1Char('\n') + note;
}

QString TestPop3Connection(const RowView& settingsRow)
{
    Pop3Settings settings;
    TlsSettings tls;
    SetupPop3Client(settingsRow, settings, tls);
    Pop3Client client;
    client.configure(settings, tls);
    client.connect();
    client.disconnect();
    return LoginNote(client, settings.host);
}

QString SendSettingsTestMessage(const RowView& settingsRow, const QString& from, const QString& to)
{
    // Both addresses are trimmed, and the body lines are joined with newlines.
    const OutgoingMessage message = BuildTestMessage(from.trimmed(), TestMessageSenderName(), to.trimmed(),
                                                     TestMessageSubject(), TestMessageLines().join(QLatin1Char('\n')));
    SmtpSettings settings;
    TlsSettings tls;
    SetupSmtpClient(settingsRow, settings, tls);
    SmtpClient client;
    client.configure(settings, tls);
    client.connect();
    client.send(message.envelopeFrom(), message.recipients(), message.serialise());
    client.disconnect();
    return LoginNote(client, settings.host);
}

} // namespace mox
