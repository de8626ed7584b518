#pragma once
// The account tests of the system mail settings: a POP3 login, and a short
// message sent through the SMTP account.
#include <QString>
#include <QStringList>

namespace mox {

class RowView;

// "Test email from Velmora Auto-responder" and its five body lines.
QString TestMessageSubject();
QStringList TestMessageLines();
// The sender's display name on the test message.
QString TestMessageSenderName();

// Connects to the POP3 server of the row, logging in, and disconnects.
// Throws MailError with the server's own text when anything fails; the
// client is left disconnected in every case.
void TestPop3Connection(const RowView& settingsRow);

// Sends the test message from `from` to `to` through the SMTP server of the
// row. Throws MailError (server, connection) or MessageError (an address
// that is not one valid address); nothing is sent then.
void SendSettingsTestMessage(const RowView& settingsRow, const QString& from, const QString& to);

} // namespace mox
