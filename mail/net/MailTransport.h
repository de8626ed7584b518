#pragma once
// One mail session over libcurl: the connection to one POP3 or SMTP server,
// kept open across commands, with its TLS layer, progress texts, protocol
// trace, abort and time-outs. The POP3 and SMTP clients run their commands
// through it.
//
// Commands run in a loop of our own over a curl multi handle, so that the
// caller's abort callback is polled and the idle time-out is watched at a
// steady pace in every phase: connecting, waiting for a reply, transferring.
// Every command also has an overall deadline, so that a server dripping a
// byte now and then cannot hold it for ever, and a cap on the body it may
// bring. A POP3 session lets libcurl connect and log in only, and runs its
// commands itself (OwnCommands.cpp), so that one refused message does not
// end the session.
#include "CurlHandles.h"
#include "MailError.h"
#include "MailTypes.h"
#include "ServerReplies.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace mox {

// Progress texts under a label: "POP3", "SMTP" or "SSL".
using ProgressCallback = std::function<void(const QString& label, const QString& text)>;
// Polled while a command runs; true stops it. May process pending events.
using AbortCallback = std::function<bool()>;
// Protocol lines "C: ..." and "S: ...", secrets blanked out.
using TraceCallback = std::function<void(const QString& line)>;

struct MailTimeouts {
    std::chrono::milliseconds connect{30000};
    std::chrono::milliseconds idle{60000}; // nothing received for this long fails
    std::chrono::milliseconds command{600000}; // one command taking longer than this fails
};

// Where and how to connect; fixed for a session.
struct MailEndpoint {
    MailProtocol protocol = MailProtocol::Pop3;
    QString host;
    int port = 0;
    TlsUse tlsUse = TlsUse::NoTlsSupport;
    SslMethod sslMethod = SslMethod::TlsV1;
    QString userName;        // for libcurl's own login; empty: none
    QString password;
    QByteArray loginOptions; // e.g. "AUTH=+APOP"
    QString loginMethod;     // named in errors, e.g. "APOP"
    QByteArray urlPath = "/";
    // libcurl only connects, negotiates TLS and does its own logins; every
    // command then runs here over that connection (POP3). This keeps the
    // session when the server refuses one command, which libcurl ends.
    bool ownCommands = false;
};

// One command on the session's connection.
struct MailCommand {
    QByteArray urlPath;            // empty: the endpoint's
    QByteArray request;            // custom command; empty: the protocol's default
    bool singleLineReply = true;   // false: a body follows (RETR, TOP); not for an upload
    QByteArray* body = nullptr;    // receives the body
    // A body longer than this fails the command (MailError::Kind::TooLarge)
    // and ends the transfer; nothing past it is kept. Negative: no cap.
    qsizetype bodyLimit = -1;
    // SMTP mail transfer: envelope and data. It has succeeded once the
    // server has accepted the data, whatever happens to the connection next.
    std::optional<QByteArray> mailFrom;
    QList<QByteArray> recipients;
    const QByteArray* upload = nullptr;
    // With ownCommands: a clean refusal (one complete error line, nothing
    // after it) fails the command but keeps the session. Otherwise a refusal
    // ends the session politely.
    bool refusalKeepsSession = false;
};

class MailTransport {
public:
    explicit MailTransport(QString label);
    ~MailTransport();
    MailTransport(const MailTransport&) = delete;
    MailTransport& operator=(const MailTransport&) = delete;

    void setProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }
    void setAbortCallback(AbortCallback callback) { shouldAbort_ = std::move(callback); }
    void setTraceCallback(TraceCallback callback) { trace_ = std::move(callback); }
    void setTimeouts(MailTimeouts timeouts) { timeouts_ = timeouts; }
    const MailTimeouts& timeouts() const { return timeouts_; }

    // Starts a session (ending any earlier one); nothing is sent until the
    // first command, which connects. Raises MailError for unusable settings.
    void open(const MailEndpoint& endpoint);
    // Runs one command. On any failure the connection is closed and a
    // MailError raised, except for a refusal the command says keeps the
    // session; the session never reconnects by itself.
    void run(const MailCommand& command);
    // Text of the last complete server reply of the last command.
    QString lastReply() const { return replies_.lastReply(); }
    // Ends the session: QUIT when the connection is up, then close. Never
    // raises; also safe when nothing is open.
    void close();
    bool connected() const { return established_ && !sockets_.empty(); }
    // TLS carried this session's traffic (implicit, or negotiated after the
    // greeting); known once the first command has run.
    bool tlsInUse() const { return tlsInUse_; }

    // A progress text under this session's label.
    void report(const QString& text) const;
    // A progress text shown when the login command goes out, which the
    // connection (made lazily by the first command) precedes.
    void reportOnLogin(const QString& text) { pendingLoginText_ = text; }
    QString destination() const;

private:
    // Limits of one running command: abort, idle time, overall deadline.
    struct CommandWatch {
        bool abortable;
        std::chrono::milliseconds waitLimit;
        std::chrono::milliseconds commandLimit;
        std::chrono::steady_clock::time_point deadline;
        std::chrono::steady_clock::time_point lastAbortPoll;
    };
    CommandWatch startWatch(bool abortable, std::chrono::milliseconds idleLimit);
    // False (and the fault set) once a limit is passed or abort asked for.
    bool withinLimits(CommandWatch& watch);

    // Commands of our own over libcurl's connection (OwnCommands.cpp).
    void runOwn(const MailCommand& command);
    std::optional<MailError> exchange(const MailCommand& command, bool abortable,
                                      std::chrono::milliseconds idleLimit);
    bool sendOwn(const QByteArray& bytes, CommandWatch& watch);
    bool receiveMore(CommandWatch& watch);
    bool waitForSocket(short events, CommandWatch& watch);
    bool waitAfter(CURLcode result, short events, CommandWatch& watch);
    bool readStatusLine(CommandWatch& watch);
    bool readBody(CommandWatch& watch);

    // A command line going out / a reply line coming in, however sent.
    void commandGoingOut(const QByteArray& line);
    bool replyLineArrived(const QByteArray& line); // false: a protocol fault, transfer broken off

    void configureSession();
    void configureCommand(const MailCommand& command);
    // Runs one command; the error, if any, without ending the session.
    std::optional<MailError> execute(const MailCommand& command, bool abortable,
                                     std::chrono::milliseconds idleLimit);
    CURLcode transfer(bool abortable, std::chrono::milliseconds idleLimit);
    MailError errorFor(CURLcode result) const;
    void endSession();
    bool peerClosed() const; // the server has closed its end
    void noteActivity() { lastActivity_ = std::chrono::steady_clock::now(); }
    void setFault(MailError::Kind kind, const QString& text);
    void breakOff(MailError::Kind kind, const QString& text); // a fault that ends the transfer at once
    void failTooLarge();                                     // the body passed its cap
    void shutDownSockets();

    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static size_t onUpload(char* buffer, size_t size, size_t count, void* self);
    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self);
    static curl_socket_t onOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int onCloseSocket(void* self, curl_socket_t socket);

    QString label_;
    ProgressCallback progress_;
    AbortCallback shouldAbort_;
    TraceCallback trace_;
    MailTimeouts timeouts_;

    MailEndpoint endpoint_;
    bool sessionOpen_ = false;
    CurlMulti multi_;
    CurlEasy easy_;
    CurlSlist recipients_;
    QByteArray url_;
    std::vector<char> errorText_;

    // State of the running command.
    ServerReplies replies_;
    QByteArray* body_ = nullptr;
    qsizetype bodyLimit_ = -1;
    const QByteArray* upload_ = nullptr;
    qsizetype uploaded_ = 0;
    std::optional<MailError> fault_; // raised by a callback or the loop
    std::chrono::steady_clock::time_point lastActivity_;

    bool established_ = false; // the first command succeeded
    bool linkUp_ = false;      // a TCP connection was made in this session
    bool tlsInUse_ = false;    // TLS records went over the connection
    QString pendingLoginText_;
    std::vector<curl_socket_t> sockets_;
    QByteArray inbox_; // received by our own commands, not yet taken
};

} // namespace mox
