// Commands of a POP3 session run over the connection libcurl made and logged
// in: the command line out, the status line in, and for RETR and TOP the
// dot-ended body, dot-stuffing undone. libcurl ends the whole connection on
// any refused command; here a clean refusal (one complete "-ERR" line and
// nothing after it) leaves the session as it was, so the caller can go on
// with the next message. Everything else that goes wrong still drops the
// connection, as a command of libcurl's own would.
#include "MailTransport.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace mox {
namespace {

using std::chrono::milliseconds;

constexpr int PollMs = 50;
constexpr qsizetype ReceiveChunk = 16384;

} // namespace

void MailTransport::runOwn(const MailCommand& command)
{
    if (!established_) {
        // libcurl connects, negotiates TLS and does an APOP or SASL login.
        std::optional<MailError> error = execute(MailCommand{}, true, timeouts_.idle);
        if (error) {
            endSession();
            throw *error;
        }
        established_ = true;
    }
    std::optional<MailError> error = exchange(command, true, timeouts_.idle);
    if (!error)
        return;
    const bool inStep = error->kind() == MailError::Kind::ServerReply && inbox_.isEmpty();
    if (inStep && command.refusalKeepsSession)
        throw *error;
    if (inStep)
        close(); // a refused login or count ends the session, with QUIT
    else
        endSession();
    throw *error;
}

std::optional<MailError> MailTransport::exchange(const MailCommand& command, bool abortable,
                                                 milliseconds idleLimit)
{
    fault_.reset();
    replies_.startTransfer();
    inbox_.clear();
    body_ = command.body;
    bodyLimit_ = command.bodyLimit;
    CommandWatch watch = startWatch(abortable, idleLimit);

    bool done = false;
    if (abortable && shouldAbort_ && shouldAbort_()) {
        setFault(MailError::Kind::Aborted, QStringLiteral("Aborted."));
    } else {
        commandGoingOut(command.request);
        done = sendOwn(command.request + "\r\n", watch) && readStatusLine(watch)
            && (command.singleLineReply || replies_.endsWithRefusal() || readBody(watch));
    }
    body_ = nullptr;
    if (!done && !fault_)
        setFault(MailError::Kind::Connection, QStringLiteral("The connection to %1 was lost.").arg(destination()));
    if (fault_) {
        shutDownSockets();
        return fault_;
    }
    if (replies_.endsWithRefusal())
        return MailError(MailError::Kind::ServerReply, replies_.lastReply());
    return std::nullopt;
}

bool MailTransport::sendOwn(const QByteArray& bytes, CommandWatch& watch)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        size_t n = 0;
        const CURLcode result = curl_easy_send(easy_.get(), bytes.constData() + sent,
                                               static_cast<size_t>(bytes.size() - sent), &n);
        if (result == CURLE_OK) {
            sent += static_cast<qsizetype>(n);
            continue;
        }
        if (!waitAfter(result, POLLOUT, watch))
            return false;
    }
    noteActivity();
    return true;
}

bool MailTransport::receiveMore(CommandWatch& watch)
{
    for (;;) {
        char chunk[ReceiveChunk];
        size_t n = 0;
        const CURLcode result = curl_easy_recv(easy_.get(), chunk, sizeof chunk, &n);
        if (result == CURLE_OK) {
            if (n == 0) {
                setFault(MailError::Kind::Connection,
                         QStringLiteral("The connection to %1 was lost during the transfer.").arg(destination()));
                return false;
            }
            inbox_.append(chunk, static_cast<qsizetype>(n));
            noteActivity();
            return true;
        }
        if (!waitAfter(result, POLLIN, watch))
            return false;
    }
}

// After a send or receive that did not go through: waits when the socket was
// only not ready, fails the command otherwise.
bool MailTransport::waitAfter(CURLcode result, short events, CommandWatch& watch)
{
    if (result == CURLE_AGAIN)
        return waitForSocket(events, watch);
    setFault(MailError::Kind::Connection, QStringLiteral("The connection to %1 was lost (%2).")
                                              .arg(destination(), QString::fromUtf8(curl_easy_strerror(result))));
    return false;
}

bool MailTransport::waitForSocket(short events, CommandWatch& watch)
{
    if (!withinLimits(watch))
        return false;
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(easy_.get(), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD) {
        setFault(MailError::Kind::Connection, QStringLiteral("The connection to %1 was lost.").arg(destination()));
        return false;
    }
#ifdef _WIN32
    WSAPOLLFD state{socket, events, 0};
    (void)::WSAPoll(&state, 1, PollMs);
#else
    pollfd state{socket, events, 0};
    (void)::poll(&state, 1, PollMs);
#endif
    return true;
}

bool MailTransport::readStatusLine(CommandWatch& watch)
{
    qsizetype end = -1;
    while ((end = inbox_.indexOf('\n')) < 0) {
        if (inbox_.size() > ServerReplies::MaxLineLength) {
            breakOff(MailError::Kind::Protocol, QStringLiteral("The server sent an over-long reply line."));
            return false;
        }
        if (!receiveMore(watch))
            return false;
    }
    const QByteArray line = inbox_.left(end + 1);
    inbox_.remove(0, end + 1);
    return replyLineArrived(line);
}

// Lines end in CRLF; a line of a lone dot ends the body, and a leading dot
// doubled by the server is taken off. What is not yet a whole line counts
// against the cap too, so memory stays bounded however the server sends.
bool MailTransport::readBody(CommandWatch& watch)
{
    qsizetype at = 0; // start of the first line not yet taken
    for (;;) {
        const qsizetype end = inbox_.indexOf("\r\n", at);
        if (end < 0) {
            inbox_.remove(0, at);
            at = 0;
            if (bodyLimit_ >= 0 && body_ && body_->size() + inbox_.size() > bodyLimit_ + 3) {
                failTooLarge();
                return false;
            }
            if (!receiveMore(watch))
                return false;
            continue;
        }
        const qsizetype next = end + 2;
        if (next - at == 3 && inbox_.at(at) == '.') {
            inbox_.remove(0, next);
            return true;
        }
        const qsizetype from = inbox_.mid(at, 2) == ".." ? at + 1 : at;
        if (body_) {
            if (bodyLimit_ >= 0 && body_->size() + (next - from) > bodyLimit_) {
                failTooLarge();
                return false;
            }
            body_->append(inbox_.constData() + from, next - from);
        }
        at = next;
    }
}

} // namespace mox
