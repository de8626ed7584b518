/*
 * Opens a blocking IPv4 TCP connection in the constructor and offers line reads and full writes
 * for hand-driven plain-text protocols. readLine keeps any bytes received after a CRLF in buffer_,
 * so later calls to readLine, readSmtpReply, command and smtpCommand get the following lines in
 * order. Every wait goes through poll with timeoutMs_. Each failure throws std::runtime_error,
 * including a timeout or a closed peer, and those two messages carry the partial data received so
 * far.
 */
#include "LineSession.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace mox::test {
namespace {

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

LineSession::LineSession(const QString& host, int port, int timeoutMs)
    : timeoutMs_(timeoutMs)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // inet_pton accepts only dotted IPv4 text, so a host name such as "localhost" throws here
    // instead of being resolved.
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1)
        fail(QStringLiteral("not an IPv4 address: %1").arg(host));
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        fail(QStringLiteral("socket: %1").arg(systemError()));
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // errno is read before close(), which may change it.
        const QString reason = systemError();
        ::close(socket_);
        fail(QStringLiteral("connect to %1:%2: %3").arg(host).arg(port).arg(reason));
    }
}

LineSession::~LineSession()
{
    if (socket_ >= 0)
        ::close(socket_);
}

QByteArray LineSession::readLine()
{
    for (;;) {
        // A complete line may already be buffered from an earlier recv, so it is returned without
        // waiting; e.g. buffer "+OK a\r\n+OK b\r\n" yields "+OK a" and keeps "+OK b\r\n" for the
        // next call.
        const qsizetype end = buffer_.indexOf("\r\n");
        if (end >= 0) {
            const QByteArray line = buffer_.left(end);
            buffer_.remove(0, end + 2);
            return line;
        }
        pollfd waiting{socket_, POLLIN, 0};
        // The timeout restarts on each pass, so a server that trickles bytes can take longer than
        // timeoutMs_ in total.
        const int ready = ::poll(&waiting, 1, timeoutMs_);
        if (ready == 0)
            fail(QStringLiteral("no answer within %1 ms (so far: \"%2\")")
                     .arg(timeoutMs_)
                     .arg(QString::fromLatin1(buffer_)));
        if (ready < 0 && errno != EINTR)
            fail(QStringLiteral("poll: %1").arg(systemError()));
        // A poll interrupted by a signal is simply retried.
        if (ready < 0)
            continue;
        char chunk[4096];
        const ssize_t received = ::recv(socket_, chunk, sizeof chunk, 0);
        if (received == 0)
            fail(QStringLiteral("the server closed the connection (so far: \"%1\")").arg(QString::fromLatin1(buffer_)));
        if (received < 0 && errno != EINTR)
            fail(QStringLiteral("recv: %1").arg(systemError()));
        if (received > 0)
            buffer_.append(chunk, received);
    }
}

QByteArray LineSession::readSmtpReply()
{
    // "250-first", "250-second", "250 last"
    QByteArray reply;
    QByteArray line;
    do {
        line = readLine();
        if (!reply.isEmpty())
            reply += '\n';
        reply += line;
    } while (line.size() >= 4 && line.at(3) == '-');
    return reply;
}

void LineSession::send(const QByteArray& text)
{
    qsizetype sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE; a partial
        // send advances sent and the rest is sent on the next pass.
        const ssize_t step = ::send(socket_, text.constData() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            fail(QStringLiteral("send: %1").arg(systemError()));
        sent += step;
    }
}

QByteArray LineSession::command(const QByteArray& line)
{
    sendLine(line);
    return readLine();
}

QByteArray LineSession::smtpCommand(const QByteArray& line)
{
    sendLine(line);
    return readSmtpReply();
}

} // namespace mox::test
