#pragma once
// The one error type of the mail clients. Its text is what the user sees in a
// log line or a message box: the server's own reply where the server gave
// one, otherwise a plain description of what failed.
#include <QString>

#include <stdexcept>

namespace mox {

class MailError : public std::runtime_error {
public:
    // What went wrong, for callers that react differently (an abort ends a
    // run quietly; the rest are logged).
    enum class Kind {
        ServerReply,   // the server refused: text is its reply
        Connection,    // could not connect, or the connection was lost
        Timeout,       // nothing received for too long
        Tls,           // TLS negotiation or certificate check failed
        Protocol,      // the server broke the protocol (malformed/over-long reply)
        Aborted,       // the caller asked to stop
        Usage,         // bad settings or arguments; nothing was sent
        TooLarge       // a message is over the size the client accepts
    };

    MailError(Kind kind, const QString& text)
        : std::runtime_error(text.toStdString()), kind_(kind) {}

    Kind kind() const noexcept { return kind_; }
    QString text() const { return QString::fromUtf8(what()); }

private:
    Kind kind_;
};

} // namespace mox
