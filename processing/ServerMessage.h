#pragma once
// One message of the mailbox being processed: fetched in full at most once,
// however many handlers look at it, and deleted at most once.
#include "IncomingMessage.h"
#include "Pop3Client.h"

#include <optional>

namespace mox {

class ServerMessage {
public:
    ServerMessage(Pop3Client& pop3, int number, bool leaveOnServer)
        : pop3_(pop3), number_(number), leaveOnServer_(leaveOnServer) {}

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
    Pop3Client& pop3_;
    int number_;
    bool leaveOnServer_;
    bool deleted_ = false;
    std::optional<IncomingMessage> full_;
};

} // namespace mox
