#include "MailClient.h"

namespace mox {

void MailClient::requireConnected() const
{
    if (!transport_.connected())
        throw MailError(MailError::Kind::Usage, QStringLiteral("Not connected to the server."));
}

void MailClient::requireSingleLine(const QString& userName, const QString& password)
{
    for (const QString& text : {userName, password})
        for (QChar c : text)
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.isNull())
                throw MailError(MailError::Kind::Usage,
                                QStringLiteral("The user name or password contains a line break."));
}

} // namespace mox
