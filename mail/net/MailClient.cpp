#include "MailClient.h"

namespace mox {

void MailClient::requireConnected() const
{
    if (!transport_.connected())
        throw MailError(MailError::Kind::Usage, QStringLiteral("Not connected to the server."));
}

} // namespace mox
