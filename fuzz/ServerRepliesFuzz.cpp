// The reply handling of the POP3 and SMTP clients. Input: one line per
// event: "C: command" is a command the client sent, "--" starts a transfer,
// any other line ("S: " in front or not) is a line the server sent.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "ServerReplies.h"

namespace mox::fuzz {
namespace {

void replay(MailProtocol protocol, const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    ServerReplies replies(protocol);
    while (!input.atEnd()) {
        QByteArray line = input.takeLine();
        if (line.startsWith("C: ")) {
            replies.commandSent(line.mid(3));
            continue;
        }
        if (line == "--") {
            replies.startTransfer();
            fuzzCheck(replies.lastReply().isEmpty(), "a new transfer has no reply yet");
            continue;
        }
        if (line.startsWith("S: "))
            line.remove(0, 3);
        const QString fault = replies.lineReceived(line + "\r\n");
        fuzzCheck(fault.isEmpty() || fault.size() < 400, "a fault description stays short");
        (void)replies.lastReply().size();
        (void)replies.endsWithRefusal();
        (void)replies.inAuthExchange();
    }
}

} // namespace

void fuzzPop3Replies(const uint8_t* data, size_t size)
{
    replay(MailProtocol::Pop3, data, size);
}

void fuzzSmtpReplies(const uint8_t* data, size_t size)
{
    replay(MailProtocol::Smtp, data, size);
}

} // namespace mox::fuzz
