// A plain-text protocol conversation over a loopback TCP socket, enough to
// talk POP3 and SMTP by hand. Every wait is bounded so a silent server
// fails the test instead of hanging it.
#pragma once

#include <QByteArray>
#include <QString>

namespace mox::test {

class LineSession {
public:
    LineSession(const QString& host, int port, int timeoutMs = 10000);
    ~LineSession();
    LineSession(const LineSession&) = delete;
    LineSession& operator=(const LineSession&) = delete;

    // One line without its CRLF; throws when the server closes or is silent.
    QByteArray readLine();
    // An SMTP reply, continuation lines ("250-...") included, joined by "\n".
    QByteArray readSmtpReply();
    void send(const QByteArray& text);
    void sendLine(const QByteArray& line) { send(line + "\r\n"); }
    // Sends a command and returns the one-line answer (POP3) ...
    QByteArray command(const QByteArray& line);
    // ... or the possibly multi-line answer (SMTP).
    QByteArray smtpCommand(const QByteArray& line);

private:
    int socket_ = -1;
    int timeoutMs_;
    QByteArray buffer_;
};

} // namespace mox::test
