#include "ServerMessage.h"

#include "MailError.h"

namespace mox {

const IncomingMessage& ServerMessage::full()
{
    if (!full_)
        full_.emplace(pop3_.retrieve(number_));
    return *full_;
}

void ServerMessage::finish()
{
    if (leaveOnServer_ || deleted_)
        return;
    try {
        pop3_.deleteMessage(number_);
        deleted_ = true;
    } catch (const MailError&) {
        // The message is simply read again on the next pass; a broken
        // connection shows up at the next command.
    }
}

} // namespace mox
