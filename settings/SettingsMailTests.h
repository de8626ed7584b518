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
// client is left disconnected in every case. Returns the note for the
// result text: empty, or that the login went out unencrypted because the
// server did not offer TLS.
QString TestPop3Connection(const RowView& settingsRow);

// Sends the test message from `from` to `to` through the SMTP server of the
// row. Throws MailError (server, connection) or MessageError (an address
// that is not one valid address); nothing is sent then. Returns the note as
// TestPop3Connection does.
QString SendSettingsTestMessage(const RowView& settingsRow, const QString& from, const QString& to);

// A test's result text with its note, if any, on a line of its own.
QString WithTestNote(const QString& result, const QString& note);

} // namespace mox
