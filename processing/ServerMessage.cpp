#include "ServerMessage.h"

#include "MailError.h"

namespace mox {

const IncomingMessage& ServerMessage::full()
{
    if (!full_)
        full_.emplace(mailbox_.message(number_));
    return *full_;
}

void ServerMessage::finish()
{
    if (leaveOnServer_ || deleted_)
        return;
    try {
        mailbox_.remove(number_);
        deleted_ = true;
    } catch (const MailError&) {
        // The message is simply read again on the next pass; a broken
        // connection shows up at the next command.
    }
}

} // namespace mox
