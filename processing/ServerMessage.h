#pragma once
// One message of the mailbox being processed: fetched in full at most once,
// however many handlers look at it, and deleted at most once.
#include "IncomingMessage.h"
#include "MailAccess.h"

#include <optional>

namespace mox {

class ServerMessage {
public:
    ServerMessage(MailboxReader& mailbox, int number, bool leaveOnServer)
        : mailbox_(mailbox), number_(number), leaveOnServer_(leaveOnServer) {}

    int number() const { return number_; }

    // The whole message (RETR on first use). Throws MailError when the
    // server fails, MessageError when the bytes are not a message.
    const IncomingMessage& full();

    // Handled: deleted on the server unless the auto-responder leaves
    // messages there. The deletion is a request the server carries out at
    // the end of the session; its failure is ignored.
    void finish();
    bool deleted() const { return deleted_; }

private:
    MailboxReader& mailbox_;
    int number_;
    bool leaveOnServer_;
    bool deleted_ = false;
    std::optional<IncomingMessage> full_;
};

} // namespace mox
