#pragma once
#include "MailTransport.h"

#include <chrono>

namespace mox {

class MailClientFactory;

struct ProcessingOptions {
    // The pause after each auto-responder with usable settings, per phase.
    std::chrono::milliseconds pause{1000};
    // Connect and idle time-outs of the POP3 and SMTP clients.
    MailTimeouts timeouts{};
    // Where the mail sessions come from; null: the real POP3 and SMTP clients.
    MailClientFactory* mailClients = nullptr;
};

} // namespace mox
