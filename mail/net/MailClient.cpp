/*
 * Shared checks for the POP3 and SMTP clients: the connection state, credentials that must fit in
 * a command line, and a note when an explicit-TLS login went out in clear.
 */
#include "MailClient.h"

namespace mox {

void MailClient::requireConnected() const
{
    if (!transport_.connected())
        throw MailError(MailError::Kind::Usage, QStringLiteral("Not connected to the server."));
}

QString UnencryptedLoginText(const QString& host)
{
    return QStringLiteral("TLS was not offered by %1; the login was sent unencrypted").arg(host);
}

void MailClient::noteLoginSecurity(TlsUse tlsUse, const QString& host)
{
    // Only explicit-TLS mode can fall back to clear text, because libcurl goes on without STARTTLS
    // there. Required and implicit TLS fail instead, and no-TLS mode asked for nothing. The flag
    // is recomputed each time, so it reflects the latest login.
    loginUnencrypted_ = tlsUse == TlsUse::UseExplicitTls && !transport_.tlsInUse();
    if (loginUnencrypted_)
        transport_.report(UnencryptedLoginText(host.trimmed()));
}

void MailClient::requireSingleLine(const QString& userName, const QString& password)
{
    // NUL is refused along with CR and LF, and a single error message covers both fields so it
    // does not reveal which one was at fault.
    for (const QString& text : {userName, password})
        for (QChar c : text)
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.isNull())
                throw MailError(MailError::Kind::Usage,
                                QStringLiteral("The user name or password contains a line break."));
}

} // namespace mox
