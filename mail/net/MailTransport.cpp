/*
 * Runs one POP3 or SMTP session over a libcurl easy handle driven through a multi handle. open()
 * checks the endpoint and configures the handle; each run() passes one command through execute(),
 * whose poll loop in transfer() enforces the idle, per-command and abort limits, and errorFor()
 * turns libcurl results into MailError. libcurl callbacks reach back through the this pointer:
 * reply lines go to replies_ and the trace, body bytes go into the caller's buffer up to a cap,
 * upload bytes are read from the command, and the socket callbacks keep sockets_ so a broken-off
 * command can shut them down. The first fault recorded wins, and any error ends the session, so a
 * new open() is needed before the next command.
 */
#include "MailTransport.h"

#include "ProtocolText.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace mox {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often the caller's abort callback is asked while a command runs.
constexpr milliseconds AbortPollInterval{50};
// A QUIT that gets no answer within this time is given up: the connection is
// dropped instead.
constexpr milliseconds QuitWaitLimit{10000};

// libcurl's response and low-speed options take whole seconds, so the value is rounded up with a
// floor of one: 1500 ms gives 2, 60000 ms gives 60, and 0 ms gives 1.
long WholeSeconds(milliseconds duration)
{
    return static_cast<long>(std::max<long long>(1, (duration.count() + 999) / 1000));
}

// Shutdown stops traffic without closing the descriptor. Closing is left to onCloseSocket, so
// descriptors in sockets_ remain libcurl's until it releases them.
void ShutDown(curl_socket_t socket)
{
#ifdef _WIN32
    ::shutdown(socket, SD_BOTH);
#else
    ::shutdown(socket, SHUT_RDWR);
#endif
}

QString SchemeFor(MailProtocol protocol, TlsUse tlsUse)
{
    // Only implicit TLS uses the pop3s or smtps scheme. Required and explicit TLS connect in clear
    // and upgrade by way of CURLOPT_USE_SSL.
    const bool implicit = tlsUse == TlsUse::UseImplicitTls;
    if (protocol == MailProtocol::Pop3)
        return implicit ? QStringLiteral("pop3s") : QStringLiteral("pop3");
    return implicit ? QStringLiteral("smtps") : QStringLiteral("smtp");
}

long CurlUseSsl(TlsUse tlsUse)
{
    switch (tlsUse) {
    case TlsUse::UseRequireTls: return CURLUSESSL_ALL;
    // TRY makes libcurl go on in clear when the server offers no STARTTLS, which is the case
    // noteLoginSecurity reports. ALL makes such a server fail with CURLE_USE_SSL_FAILED.
    case TlsUse::UseExplicitTls: return CURLUSESSL_TRY;
    case TlsUse::UseImplicitTls: return CURLUSESSL_ALL; // the scheme does it
    case TlsUse::NoTlsSupport: break;
    }
    return CURLUSESSL_NONE;
}

// Both settings negotiate the highest version the two sides share; "TLS 1.0"
// only names the lowest one accepted.
long CurlSslVersion(SslMethod method)
{
    // SslV23 maps to libcurl's default floor. SSL 2.0 and 3.0 are refused in open() before this is
    // reached whenever TLS is in use.
    return method == SslMethod::TlsV1 ? CURL_SSLVERSION_TLSv1 : CURL_SSLVERSION_DEFAULT;
}

} // namespace

MailTransport::MailTransport(QString label)
    : label_(std::move(label)), errorText_(CURL_ERROR_SIZE, '\0'), replies_(MailProtocol::Pop3)
{
}

MailTransport::~MailTransport()
{
    // close() sends QUIT when still connected, so destroying a connected transport ends the
    // session politely.
    close();
}

QString MailTransport::destination() const
{
    return endpoint_.host + QLatin1Char(':') + QString::number(endpoint_.port);
}

void MailTransport::report(const QString& text) const
{
    if (progress_)
        progress_(label_, text);
}

void MailTransport::setFault(MailError::Kind kind, const QString& text)
{
    // Only the first fault is kept. For example, an abort followed by the timeout it causes is
    // still reported as "Aborted.".
    if (!fault_)
        fault_.emplace(kind, text);
}

void MailTransport::shutDownSockets()
{
    for (curl_socket_t socket : sockets_)
        ShutDown(socket);
}

// Callbacks cannot throw through libcurl, so they record the fault and shut down the sockets; the
// pending transfer then fails and execute() returns the recorded fault.
void MailTransport::breakOff(MailError::Kind kind, const QString& text)
{
    setFault(kind, text);
    shutDownSockets();
}

void MailTransport::failTooLarge()
{
    breakOff(MailError::Kind::TooLarge,
             QStringLiteral("The message is too large: the %1 server %2 sent more than %3 bytes.")
                 .arg(label_, destination())
                 .arg(bodyLimit_));
}

void MailTransport::open(const MailEndpoint& endpoint)
{
    // Any previous session is ended first, so open() can be called again on a used transport. If a
    // check below throws, sessionOpen_ stays false.
    close();
    endpoint_ = endpoint;
    endpoint_.host = endpoint.host.trimmed();
    replies_ = ServerReplies(endpoint.protocol);

    if (endpoint_.host.isEmpty())
        throw MailError(MailError::Kind::Usage, QStringLiteral("No server is set."));
    // The port must lie between 1 and 65535; 0 or a negative value means it was never set.
    if (endpoint_.port <= 0 || endpoint_.port > 65535)
        throw MailError(MailError::Kind::Usage,
                        QStringLiteral("No valid port is set for the server %1 (port %2).")
                            .arg(endpoint_.host)
                            .arg(endpoint_.port));
    // The SSL 2.0 and 3.0 check applies only when TLS is used, since without TLS the method
    // setting is never read.
    if (endpoint_.tlsUse != TlsUse::NoTlsSupport
        && (endpoint_.sslMethod == SslMethod::SslV2 || endpoint_.sslMethod == SslMethod::SslV3))
        throw MailError(MailError::Kind::Tls,
                        QStringLiteral("%1 is insecure and no longer supported. Choose \"SSL/TLS v1\" or "
                                       "\"SSL/TLS v23\" in the mail settings.")
                            .arg(endpoint_.sslMethod == SslMethod::SslV2 ? QStringLiteral("SSL 2.0")
                                                                         : QStringLiteral("SSL 3.0")));

    QUrl url;
    url.setScheme(SchemeFor(endpoint_.protocol, endpoint_.tlsUse));
    url.setHost(endpoint_.host, QUrl::StrictMode);
    url.setPort(endpoint_.port);
    if (!url.isValid() || url.host().isEmpty())
        throw MailError(MailError::Kind::Usage,
                        QStringLiteral("The server name \"%1\" is not valid.").arg(endpoint_.host));
    url_ = url.toEncoded();

    multi_ = MakeCurlMulti();
    easy_ = MakeCurlEasy();
    configureSession();
    sessionOpen_ = true;
    // established_ stays false until the first command succeeds. Until then onOpenSocket allows a
    // connection and startWatch gives the connect time-out room.
    established_ = false;
    linkUp_ = false;
    tlsInUse_ = false;
}

void MailTransport::configureSession()
{
    CURL* easy = easy_.get();
    // Limiting libcurl to the endpoint's own protocol pair means a command's URL path can never
    // switch the handle to another protocol.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR,
                     endpoint_.protocol == MailProtocol::Pop3 ? "pop3,pop3s" : "smtp,smtps");
    // NOSIGNAL keeps libcurl from using signals for its time-outs, which matters when sessions run
    // off the main thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText_.data());
    // Verbose output is what drives onDebug, which supplies progress texts, the command trace,
    // tlsInUse_, linkUp_ and activity stamps. With a debug callback set, libcurl writes nothing to
    // stderr.
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L); // feeds the debug callback, prints nothing
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &MailTransport::onDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &MailTransport::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &MailTransport::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &MailTransport::onUpload);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &MailTransport::onOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &MailTransport::onCloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);

    // Timeouts are read only here, so a setTimeouts call takes effect at the next open().
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, WholeSeconds(timeouts_.idle));
    // A speed floor of 1 byte/s over the idle time makes libcurl end a transfer that stalls in the
    // middle, not only one that gets no first reply.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, WholeSeconds(timeouts_.idle));

    if (endpoint_.ownCommands)
        curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_USE_SSL, CurlUseSsl(endpoint_.tlsUse));
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, CurlSslVersion(endpoint_.sslMethod));
    // Peer and host-name verification are always on. Their failures become the certificate
    // messages in errorFor().
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);

    if (!endpoint_.userName.isEmpty()) {
        // libcurl copies string options, so the temporary UTF-8 buffers only need to live for the
        // call. Credentials are set only when a user name is given.
        curl_easy_setopt(easy, CURLOPT_USERNAME, endpoint_.userName.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, endpoint_.password.toUtf8().constData());
    }
    if (!endpoint_.loginOptions.isEmpty())
        curl_easy_setopt(easy, CURLOPT_LOGIN_OPTIONS, endpoint_.loginOptions.constData());
}

void MailTransport::configureCommand(const MailCommand& command)
{
    CURL* easy = easy_.get();
    // A command without its own path uses the endpoint's path. For example, a POP3 RETR is sent as
    // the message number in the URL.
    const QByteArray path = command.urlPath.isEmpty() ? endpoint_.urlPath : command.urlPath;
    curl_easy_setopt(easy, CURLOPT_URL, QByteArray(url_ + path).constData());
    // A null custom request restores libcurl's default command for the URL, so a request from the
    // previous command never lingers.
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST,
                     command.request.isEmpty() ? nullptr : command.request.constData());
    // NOBODY tells libcurl to expect only a status line. An upload always needs the body phase, so
    // it never sets this.
    curl_easy_setopt(easy, CURLOPT_NOBODY, command.singleLineReply && !command.upload ? 1L : 0L);

    recipients_.reset();
    for (const QByteArray& recipient : command.recipients) {
        // The list is released before each append and then retaken: curl_slist_append returns null
        // and leaves the list intact on failure, so the old head is reowned and freed rather than
        // leaked.
        curl_slist* head = recipients_.release();
        curl_slist* grown = curl_slist_append(head, recipient.constData());
        recipients_.reset(grown ? grown : head);
        if (!grown)
            throw MailError(MailError::Kind::Usage, QStringLiteral("Out of memory for the recipient list."));
    }
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, recipients_.get());
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM,
                     command.mailFrom ? command.mailFrom->constData() : nullptr);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, command.upload ? 1L : 0L);
    // A size of -1 tells libcurl the upload size is unknown, which is the setting for every
    // command that sends no data.
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE,
                     static_cast<curl_off_t>(command.upload ? command.upload->size() : -1));

    // body_ and upload_ point into the caller's command and are valid only during this execute(),
    // which clears them once the transfer ends.
    body_ = command.body;
    bodyLimit_ = command.bodyLimit;
    upload_ = command.upload;
    uploaded_ = 0;
}

void MailTransport::run(const MailCommand& command)
{
    if (!sessionOpen_)
        throw MailError(MailError::Kind::Usage, QStringLiteral("Not connected to the %1 server.").arg(label_));
    // A command that succeeded once and then finds the connection gone ends the session, because
    // libcurl must not quietly reconnect; onOpenSocket also refuses that.
    if (established_ && !connected()) {
        endSession();
        throw MailError(MailError::Kind::Connection,
                        QStringLiteral("The connection to %1 was closed.").arg(destination()));
    }
    if (endpoint_.ownCommands) {
        runOwn(command);
        return;
    }
    std::optional<MailError> error = execute(command, true, timeouts_.idle);
    // libcurl takes the end of the connection for the end of a multi-line
    // reply: a message cut off by a dropped connection would pass as whole.
    // An upload instead ends with the server's reply to it, which libcurl
    // has read: what becomes of the connection after it changes nothing.
    if (!error && !command.singleLineReply && !command.upload && peerClosed())
        error.emplace(MailError::Kind::Connection,
                      QStringLiteral("The connection to %1 was lost during the transfer.").arg(destination()));
    if (error) {
        endSession();
        throw *error;
    }
    // Only now does the session count as established. From here on, a connection libcurl tries to
    // open is refused.
    established_ = true;
}

std::optional<MailError> MailTransport::execute(const MailCommand& command, bool abortable,
                                                milliseconds idleLimit)
{
    // The fault, reply state and error buffer are reset before each command, so a message from an
    // earlier command can never be reported for this one.
    fault_.reset();
    replies_.startTransfer();
    std::fill(errorText_.begin(), errorText_.end(), '\0');
    configureCommand(command);

    CURLcode result = CURLE_OK;
    // An abort requested before the command starts fails it with nothing sent. QUIT passes
    // abortable = false and so skips this check.
    if (abortable && shouldAbort_ && shouldAbort_())
        setFault(MailError::Kind::Aborted, QStringLiteral("Aborted."));
    else
        result = transfer(abortable, idleLimit);
    body_ = nullptr;
    upload_ = nullptr;

    // A recorded fault takes precedence over the libcurl result, because a callback that stopped
    // the transfer makes libcurl report only a generic write error.
    if (fault_)
        return fault_;
    if (result != CURLE_OK)
        return errorFor(result);
    return std::nullopt;
}

MailTransport::CommandWatch MailTransport::startWatch(bool abortable, milliseconds idleLimit)
{
    noteActivity();
    const Clock::time_point now = Clock::now();
    // Until the first command has connected, libcurl's connect time-out rules.
    const milliseconds waitLimit = established_ ? idleLimit : std::max(idleLimit, timeouts_.connect);
    // QUIT, which no abort cuts short, is bounded by its own short wait.
    const milliseconds commandLimit = abortable ? timeouts_.command : std::min(timeouts_.command, idleLimit);
    return CommandWatch{abortable, waitLimit, commandLimit, now + commandLimit, now};
}

bool MailTransport::withinLimits(CommandWatch& watch)
{
    const Clock::time_point now = Clock::now();
    // The abort callback is asked at most once every 50 ms, however often the loop wakes.
    if (watch.abortable && shouldAbort_ && now - watch.lastAbortPoll >= AbortPollInterval) {
        watch.lastAbortPoll = now;
        if (shouldAbort_()) {
            setFault(MailError::Kind::Aborted, QStringLiteral("Aborted."));
            return false;
        }
    }
    // lastActivity_ is stamped by every callback that sees traffic. A steady trickle of bytes
    // therefore keeps a command alive up to the deadline, but not past it.
    if (Clock::now() - lastActivity_ > watch.waitLimit) {
        setFault(MailError::Kind::Timeout,
                 QStringLiteral("Timed out: the %1 server %2 sent nothing for %3 seconds.")
                     .arg(label_, destination())
                     .arg(QString::number(watch.waitLimit.count() / 1000.0)));
        return false;
    }
    if (Clock::now() > watch.deadline) {
        setFault(MailError::Kind::Timeout,
                 QStringLiteral("Timed out: the %1 server %2 took more than %3 seconds for one command.")
                     .arg(label_, destination())
                     .arg(QString::number(watch.commandLimit.count() / 1000.0)));
        return false;
    }
    return true;
}

CURLcode MailTransport::transfer(bool abortable, milliseconds idleLimit)
{
    CURLM* multi = multi_.get();
    CURL* easy = easy_.get();
    // Adding the handle can fail when the handle is already attached; the fault is then reported
    // as a refused command.
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        setFault(MailError::Kind::Connection, QStringLiteral("The network library refused the command."));
        return CURLE_FAILED_INIT;
    }
    CommandWatch watch = startWatch(abortable, idleLimit);

    CURLcode result = CURLE_OK;
    bool finished = false;
    while (!finished && !fault_) {
        int running = 0;
        const CURLMcode status = curl_multi_perform(multi, &running);
        if (status != CURLM_OK) {
            setFault(MailError::Kind::Connection, QString::fromUtf8(curl_multi_strerror(status)));
            break;
        }
        int queued = 0;
        // Every queued message is drained; only this handle's DONE message carries the result.
        while (CURLMsg* message = curl_multi_info_read(multi, &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                finished = true;
            }
        // running == 0 also ends the loop, for the case where libcurl has no message for this
        // handle.
        if (running == 0)
            finished = true;
        if (finished || fault_ || !withinLimits(watch))
            break;
        // The poll waits at most 50 ms, so the limits and the abort flag are checked at least that
        // often, even with no traffic.
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(AbortPollInterval.count()), nullptr);
    }
    // A command cut short leaves the protocol in an unknown state: the
    // connection is dropped without QUIT when the handle leaves the loop.
    if (!finished)
        for (curl_socket_t socket : sockets_)
            ShutDown(socket);
    // A connection made for commands of our own lives only while its handle
    // stays with the multi handle.
    if (!(endpoint_.ownCommands && finished && result == CURLE_OK && !fault_))
        curl_multi_remove_handle(multi, easy);
    return result;
}

MailError MailTransport::errorFor(CURLcode result) const
{
    using Kind = MailError::Kind;
    // A server refusal is reported as the server's own reply text, which tells the user more than
    // the libcurl code that followed it.
    if (replies_.endsWithRefusal())
        return MailError(Kind::ServerReply, replies_.lastReply());

    QString detail = QString::fromUtf8(errorText_.data()).trimmed();
    // A stale errno says nothing useful to the user.
    static const QRegularExpression staleErrno(QStringLiteral("\\s*\\(errno: \\d+\\)$"));
    // A trailing "(errno: <digits>)" is stripped. An empty error buffer falls back to libcurl's
    // generic text for the code.
    detail.remove(staleErrno);
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(result));
    const QString where = destination();
    // libcurl's own bound on the reply lines of one command, which may come
    // before ours: the server's fault, not a lost connection.
    if (detail.startsWith(QLatin1String("Too large response headers")))
        return MailError(Kind::Protocol, QStringLiteral("The server %1 sent an over-long reply (%2).").arg(where, detail));
    switch (result) {
    case CURLE_PEER_FAILED_VERIFICATION:
        // A subject-name or "does not match" failure means the certificate is valid but issued for
        // another host name. Every other verification failure gets the general certificate
        // message.
        if (detail.contains(QLatin1String("subject name"), Qt::CaseInsensitive)
            || detail.contains(QLatin1String("does not match"), Qt::CaseInsensitive))
            return MailError(Kind::Tls,
                             QStringLiteral("The TLS certificate of %1 is not issued for the host name %2 (%3). "
                                            "Use the name the certificate names; its certificate authority "
                                            "must be trusted by this system.")
                                 .arg(where, endpoint_.host, detail));
        return MailError(Kind::Tls,
                         QStringLiteral("The TLS certificate of %1 could not be verified (%2). The server's "
                                        "certificate authority must be trusted by this system.")
                             .arg(where, detail));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CERTPROBLEM:
        return MailError(Kind::Tls, QStringLiteral("TLS negotiation with %1 failed: %2").arg(where, detail));
    case CURLE_USE_SSL_FAILED:
        return MailError(Kind::Tls,
                         QStringLiteral("The server %1 does not offer TLS, which these settings require (%2).")
                             .arg(where, detail));
    case CURLE_OPERATION_TIMEDOUT:
        return MailError(Kind::Timeout, QStringLiteral("Timed out talking to %1: %2").arg(where, detail));
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return MailError(Kind::Connection, QStringLiteral("Could not connect to %1: %2").arg(where, detail));
    // This case is reached only without a refusal, because endsWithRefusal() is checked first.
    case CURLE_LOGIN_DENIED:
        // Without a refusal from the server, libcurl found no login method
        // that both sides know.
        return MailError(Kind::Usage,
                         QStringLiteral("The server %1 does not offer the login method these settings ask for (%2).")
                             .arg(where, endpoint_.loginMethod));
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return MailError(Kind::Connection, QStringLiteral("The connection to %1 was lost (%2).").arg(where, detail));
    case CURLE_WEIRD_SERVER_REPLY:
        return MailError(Kind::Protocol,
                         QStringLiteral("The server %1 gave an unexpected reply: %2").arg(where, detail));
    default:
        return MailError(Kind::Connection,
                         QStringLiteral("The connection to %1 failed: %2").arg(where, detail));
    }
}

bool MailTransport::peerClosed() const
{
    // With no socket left, the connection counts as closed.
    if (sockets_.empty())
        return true;
    for (curl_socket_t socket : sockets_) {
#ifdef _WIN32
        WSAPOLLFD state{socket, POLLIN, 0};
        const int ready = ::WSAPoll(&state, 1, 0);
        const short hangUp = POLLHUP | POLLERR;
#else
        pollfd state{socket, POLLIN | POLLRDHUP, 0};
        const int ready = ::poll(&state, 1, 0);
        const short hangUp = POLLHUP | POLLERR | POLLRDHUP;
#endif
        // A zero-timeout poll only samples the current state. An error or hang-up flag means the
        // peer is gone.
        if (ready < 0 || (ready > 0 && (state.revents & hangUp)))
            return true;
        if (ready > 0 && (state.revents & POLLIN)) {
            char next;
            // Readable data is peeked, not consumed. A read of zero bytes is an orderly close,
            // while pending data means the peer is still there.
            if (::recv(socket, &next, 1, MSG_PEEK) == 0)
                return true;
        }
    }
    return false;
}

void MailTransport::endSession()
{
    // wasConnected is captured before the flags are cleared. Only a session whose link came up
    // reports "Disconnected.".
    const bool wasConnected = sessionOpen_ && linkUp_;
    for (curl_socket_t socket : sockets_)
        ShutDown(socket); // any QUIT libcurl tries now fails at once
    recipients_.reset();
    easy_.reset();
    multi_.reset();
    sockets_.clear();
    inbox_.clear();
    sessionOpen_ = false;
    established_ = false;
    linkUp_ = false;
    if (wasConnected)
        report(QStringLiteral("Disconnected."));
}

void MailTransport::close()
{
    // The pending login text is dropped even when no session is open, so a warning never leaks
    // into the next connect.
    pendingLoginText_.clear();
    if (!sessionOpen_)
        return;
    if (connected()) {
        report(QStringLiteral("Disconnecting."));
        // QUIT is what makes a POP3 server apply the deletions, so an abort
        // request does not cut it short; a server that does not answer is
        // dropped after a short wait.
        MailCommand quit;
        quit.request = "QUIT";
        const milliseconds wait = std::min(timeouts_.idle, QuitWaitLimit);
        // QUIT errors are swallowed because the session ends either way, and close() is also
        // called from the destructor and from open().
        try {
            if (endpoint_.ownCommands)
                (void)exchange(quit, false, wait);
            else
                (void)execute(quit, false, wait);
        } catch (...) {
        }
    }
    endSession();
}

void MailTransport::commandGoingOut(const QByteArray& line)
{
    // The unencrypted-login warning is sent just as the first login command goes out, so it
    // appears right before the credentials leave.
    if (!pendingLoginText_.isEmpty()
        && (line.startsWith("AUTH ") || line.startsWith("APOP ") || line.startsWith("USER "))) {
        report(pendingLoginText_);
        pendingLoginText_.clear();
    }
    if (trace_)
        trace_(QStringLiteral("C: ") + QString::fromUtf8(RedactedCommand(line, replies_.inAuthExchange())));
    replies_.commandSent(line);
}

bool MailTransport::replyLineArrived(const QByteArray& line)
{
    if (trace_)
        trace_(QStringLiteral("S: ") + QString::fromUtf8(line).trimmed());
    // A non-empty text from replies_ means the reply broke the protocol; the transfer is then
    // broken off with that text.
    const QString fault = replies_.lineReceived(line);
    if (fault.isEmpty())
        return true;
    breakOff(MailError::Kind::Protocol, fault);
    return false;
}

// ---- libcurl callbacks ----------------------------------------------------

size_t MailTransport::onHeader(char* data, size_t size, size_t count, void* self)
{
    // libcurl hands reply lines here. Returning fewer bytes than given makes libcurl abort the
    // transfer.
    auto* transport = static_cast<MailTransport*>(self);
    const size_t bytes = size * count;
    transport->noteActivity();
    if (!transport->replyLineArrived(QByteArray(data, static_cast<qsizetype>(bytes))))
        return 0; // stops the transfer
    return bytes;
}

size_t MailTransport::onBody(char* data, size_t size, size_t count, void* self)
{
    auto* transport = static_cast<MailTransport*>(self);
    const size_t bytes = size * count;
    transport->noteActivity();
    // Body data for a command without a buffer is accepted and discarded.
    if (!transport->body_)
        return bytes;
    const qsizetype limit = transport->bodyLimit_;
    // A negative limit means no cap. For example, with a limit of 1000, 900 bytes held and a
    // 200-byte chunk, 1100 > 1000, so the command fails and the chunk is not appended.
    if (limit >= 0 && transport->body_->size() + static_cast<qsizetype>(bytes) > limit) {
        transport->failTooLarge();
        return 0; // stops the transfer; nothing past the cap is kept
    }
    transport->body_->append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

size_t MailTransport::onUpload(char* buffer, size_t size, size_t count, void* self)
{
    auto* transport = static_cast<MailTransport*>(self);
    transport->noteActivity();
    // Returning 0 tells libcurl the upload has ended. That happens with no data, and also once all
    // bytes are sent: a 100-byte upload into a 64-byte buffer gives 64, then 36, then 0.
    if (!transport->upload_)
        return 0;
    const qsizetype left = transport->upload_->size() - transport->uploaded_;
    const qsizetype chunk = std::min<qsizetype>(left, static_cast<qsizetype>(size * count));
    std::copy_n(transport->upload_->constData() + transport->uploaded_, chunk, buffer);
    transport->uploaded_ += chunk;
    return static_cast<size_t>(chunk);
}

int MailTransport::onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self)
{
    // libcurl requires the debug callback to return 0. Every branch below only records state or
    // reports.
    auto* transport = static_cast<MailTransport*>(self);
    const QByteArray text(data, static_cast<qsizetype>(size));
    switch (type) {
    case CURLINFO_TEXT:
        // libcurl clips an over-long reply line and carries on; we do not.
        if (text.startsWith("Excessive server response line length")) {
            transport->breakOff(MailError::Kind::Protocol,
                                QStringLiteral("The server sent an over-long reply line."));
            break;
        }
        if (const std::optional<ProgressText> progress = ProgressForCurlInfo(text)) {
            // Progress texts that come from the TLS layer go out under the "SSL" label, not under
            // the client's own label.
            if (progress->fromTls) {
                if (transport->progress_)
                    transport->progress_(QStringLiteral("SSL"), progress->text);
            } else {
                transport->report(progress->text);
            }
            // linkUp_ records that the connection came up, which decides whether endSession()
            // reports "Disconnected.".
            if (text.startsWith("Connected to "))
                transport->linkUp_ = true;
            if (progress->fromTls)
                transport->tlsInUse_ = true;
        }
        break;
    case CURLINFO_HEADER_OUT:
        transport->noteActivity();
        // One outgoing chunk can hold several command lines, so each non-blank line is traced and
        // passed to replies_ on its own.
        for (const QByteArray& line : text.split('\n'))
            if (!line.trimmed().isEmpty())
                transport->commandGoingOut(line);
        break;
    case CURLINFO_SSL_DATA_IN:
    case CURLINFO_SSL_DATA_OUT:
        // Any TLS traffic in either direction marks the session encrypted, which is what
        // noteLoginSecurity reads.
        transport->tlsInUse_ = true;
        transport->noteActivity();
        break;
    case CURLINFO_HEADER_IN:
    case CURLINFO_DATA_IN:
    case CURLINFO_DATA_OUT:
        transport->noteActivity();
        break;
    default:
        break;
    }
    return 0;
}

curl_socket_t MailTransport::onOpenSocket(void* self, curlsocktype, curl_sockaddr* address)
{
    auto* transport = static_cast<MailTransport*>(self);
    // Once a command has succeeded, a new connection would not be logged in. For POP3 it would
    // also lose the message numbers and pending deletions, so the open is refused and the command
    // fails.
    if (transport->established_) {
        // The session's connection is gone; a new one would not be logged in
        // and would lose the message numbering and the pending deletions.
        transport->setFault(MailError::Kind::Connection,
                            QStringLiteral("The connection to %1 was lost.").arg(transport->destination()));
        return CURL_SOCKET_BAD;
    }
    const curl_socket_t socket = ::socket(address->family, address->socktype, address->protocol);
    // Each socket is recorded so that a broken-off command and peerClosed() can reach it.
    if (socket != CURL_SOCKET_BAD)
        transport->sockets_.push_back(socket);
    return socket;
}

int MailTransport::onCloseSocket(void* self, curl_socket_t socket)
{
    auto* transport = static_cast<MailTransport*>(self);
    // The socket leaves sockets_ before it is closed, so a later shutdown or poll never touches a
    // descriptor that has been closed or reused.
    std::erase(transport->sockets_, socket);
#ifdef _WIN32
    return ::closesocket(socket);
#else
    return ::close(socket);
#endif
}

} // namespace mox
