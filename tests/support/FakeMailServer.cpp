#include "FakeMailServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace mox::test {
namespace {

// Upper bound on each blocking wait, and so on how long the thread takes to notice stop_.
constexpr int PollMs = 20;

// Holds back what is sent next until the connection is closed, so that the
// last reply and the close reach the client together, in one segment: a
// client cannot see the reply first and check the connection before the
// close has come, which would make a test of "closed right after the reply"
// depend on timing.
void SendWithTheClose(int socket)
{
    // The option is set once and never cleared, so it covers every later send on this socket.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
}

} // namespace

FakeStep Send(const QByteArray& reply, FakeStep::Then then)
{
    // An empty expect makes serve() send the reply without reading a line first.
    return FakeStep{{}, reply, then, false, {}};
}

FakeStep On(const QByteArray& expect, const QByteArray& reply, FakeStep::Then then)
{
    return FakeStep{expect, reply, then, false, {}};
}

FakeStep OnData(const QByteArray& afterData, FakeStep::Then then)
{
    return FakeStep{"DATA", "354 End data with <CR><LF>.<CR><LF>\r\n", then, true, afterData};
}

FakeStep OnDataCut(int linesBeforeClose)
{
    FakeStep step = OnData({}, FakeStep::Then::Close);
    // With a count of 0 or more, the DATA loop stops after that many lines without seeing the dot,
    // so complete stays false and the connection closes with afterData unsent.
    step.dataLinesBeforeClose = linesBeforeClose;
    return step;
}

FakeStep Drip(const QByteArray& expect, const QByteArray& reply, int intervalMs)
{
    FakeStep step{expect, reply, FakeStep::Then::Stall, false, {}};
    step.dripMs = intervalMs;
    return step;
}

FakeStep Flood(const QByteArray& expect, const QByteArray& reply, const QByteArray& repeated)
{
    FakeStep step{expect, reply, FakeStep::Then::Close, false, {}};
    step.flood = repeated;
    return step;
}

FakeMailServer::FakeMailServer(QList<FakeStep> script) : script_(std::move(script))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0)
        throw std::runtime_error("fake mail server: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back into port_.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener_, 8) != 0
        || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        throw std::runtime_error("fake mail server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FakeMailServer::~FakeMailServer()
{
    // Every poll loop in serve() checks stop_ at least every PollMs, so join returns even with a
    // stalled or silent client; the listener is closed only after the thread has finished with it.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

QList<QByteArray> FakeMailServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

QList<QByteArray> FakeMailServer::messages() const
{
    std::lock_guard lock(mutex_);
    return messages_;
}

QString FakeMailServer::mismatch() const
{
    std::lock_guard lock(mutex_);
    return mismatch_;
}

bool FakeMailServer::waitUntilDone(int timeoutMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done_) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    }
    return true;
}

void FakeMailServer::record(const QByteArray& line)
{
    std::lock_guard lock(mutex_);
    received_ << line;
}

void FakeMailServer::fail(const QString& text)
{
    std::lock_guard lock(mutex_);
    if (mismatch_.isEmpty())
        mismatch_ = text;
}

bool FakeMailServer::sendAll(int socket, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size() && !stop_) {
        // A client that stops reading must not keep the server from stopping.
        pollfd writable{socket, POLLOUT, 0};
        if (::poll(&writable, 1, PollMs) <= 0)
            continue;
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE;
        // MSG_DONTWAIT keeps a full buffer from blocking beyond the poll.
        const ssize_t n = ::send(socket, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return sent == bytes.size();
}

// Sends one byte at a time with a pause after each; false when the client
// closed the connection or the server is stopping.
bool FakeMailServer::drip(int socket, const QByteArray& bytes, int intervalMs)
{
    for (char byte : bytes) {
        if (stop_ || !sendAll(socket, QByteArray(1, byte)))
            return false;
        // The pause is cut into PollMs slices so stop_ is seen promptly; intervalMs 50 sleeps 20,
        // 20, then 10 ms.
        for (int waited = 0; waited < intervalMs && !stop_; waited += PollMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(PollMs, intervalMs - waited)));
    }
    return !stop_;
}

// One line from the client, without its line end; false when the client
// closed the connection or the server is stopping.
bool FakeMailServer::readLine(int socket, QByteArray& line)
{
    while (!stop_) {
        // buffer_ keeps bytes past the returned line across calls, so several commands arriving in
        // one segment are returned one per call.
        const qsizetype end = buffer_.indexOf('\n');
        if (end >= 0) {
            line = buffer_.left(end);
            // A bare LF line end is accepted as well; only one trailing CR is stripped.
            if (line.endsWith('\r'))
                line.chop(1);
            buffer_.remove(0, end + 1);
            return true;
        }
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, PollMs) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer_.append(chunk, n);
    }
    return false;
}

void FakeMailServer::closeLaterConnections()
{
    pollfd waiting{listener_, POLLIN, 0};
    // A zero timeout accepts at most one waiting connection per call without holding up the
    // caller's loop.
    if (::poll(&waiting, 1, 0) > 0) {
        const int extra = ::accept(listener_, nullptr, nullptr);
        if (extra >= 0) {
            ++connections_;
            ::close(extra);
        }
    }
}

void FakeMailServer::serve()
{
    int client = -1;
    while (!stop_ && client < 0) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, PollMs) > 0)
            client = ::accept(listener_, nullptr, nullptr);
    }
    if (client < 0)
        return;
    ++connections_;

    bool open = true;
    bool stalled = false;
    for (const FakeStep& step : script_) {
        if (!step.expect.isEmpty()) {
            QByteArray line;
            if (!readLine(client, line)) {
                open = false;
                break;
            }
            record(line);
            // The match is a case-insensitive prefix, so an expect of "MAIL FROM" accepts "mail
            // from:<a@b>".
            if (!line.toUpper().startsWith(step.expect.toUpper())) {
                fail(QStringLiteral("expected \"%1\", got \"%2\"")
                         .arg(QString::fromUtf8(step.expect), QString::fromUtf8(line)));
                open = false;
                break;
            }
        }
        // Drip and flood steps are not corked, since their bytes must reach the client as they are
        // sent; a DATA step is corked only after its message is read, so the 354 reply goes out at
        // once.
        const bool closes = step.then == FakeStep::Then::Close && step.dripMs == 0 && step.flood.isEmpty();
        if (closes && !step.readData)
            SendWithTheClose(client);
        const bool sent = step.dripMs > 0 ? drip(client, step.reply, step.dripMs) : sendAll(client, step.reply);
        if (!sent) {
            open = false;
            break;
        }
        if (!step.flood.isEmpty()) {
            while (sendAll(client, step.flood)) {
            }
            open = false;
            break;
        }
        if (step.readData) {
            QByteArray message;
            QByteArray line;
            bool complete = false;
            int lines = 0;
            // dataLinesBeforeClose defaults to -1, which lines never equals, so the loop runs
            // until the dot line or a close; with 2 it stops after two lines.
            while (lines != step.dataLinesBeforeClose && readLine(client, line)) {
                if (line == ".") {
                    complete = true;
                    break;
                }
                // Undoes dot-stuffing: "..x" is stored as ".x", and every line is rejoined with
                // CRLF.
                message += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
                ++lines;
            }
            {
                std::lock_guard lock(mutex_);
                // The message is stored even when cut off, so a test can see how much arrived.
                messages_ << message;
            }
            if (closes)
                SendWithTheClose(client);
            if (!complete || !sendAll(client, step.afterData)) {
                open = false;
                break;
            }
        }
        if (step.then == FakeStep::Then::Close) {
            open = false;
            break;
        }
        if (step.then == FakeStep::Then::Stall) {
            stalled = true;
            break;
        }
    }
    done_ = true;
    if (open && !stalled) {
        // Past the script: whatever the client still says is unexpected.
        QByteArray line;
        if (readLine(client, line)) {
            record(line);
            fail(QStringLiteral("unexpected \"%1\" after the script").arg(QString::fromUtf8(line)));
        }
    }
    // A stalled connection stays open until the server stops, so the client meets silence rather
    // than a close.
    if (!stalled) {
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
        client = -1;
    }
    while (!stop_) {
        closeLaterConnections();
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    }
    if (client >= 0)
        ::close(client);
}

} // namespace mox::test
