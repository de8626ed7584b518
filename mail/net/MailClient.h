#pragma once
// What the POP3 and SMTP clients have in common: one session, its progress,
// abort and trace callbacks, and its time-outs.
#include "MailTransport.h"

namespace mox {

class MailClient {
public:
    MailClient(const MailClient&) = delete;
    MailClient& operator=(const MailClient&) = delete;

    // Progress texts under "POP3" / "SMTP" and "SSL".
    void setProgressCallback(ProgressCallback callback) { transport_.setProgressCallback(std::move(callback)); }
    // Polled while a command runs; returning true fails the command with
    // "Aborted." and leaves the client disconnected.
    void setAbortCallback(AbortCallback callback) { transport_.setAbortCallback(std::move(callback)); }
    // The protocol dialogue, line by line, passwords blanked out.
    void setTraceCallback(TraceCallback callback) { transport_.setTraceCallback(std::move(callback)); }
    // Connect: 30 s; idle (nothing received): 60 s. Applies from the next
    // connect; the command deadline is kept.
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds idle)
    {
        transport_.setTimeouts({connect, idle, transport_.timeouts().command});
    }
    // All three, the overall deadline of one command (10 min) included.
    void setTimeouts(const MailTimeouts& timeouts) { transport_.setTimeouts(timeouts); }

    bool connected() const { return transport_.connected(); }
    // In "explicit TLS" mode the server offered no TLS, so the session went
    // on in clear and the login was sent unencrypted. Said as a progress text
    // under this client's label at the time; valid until the next connect().
    bool loginWasUnencrypted() const { return loginUnencrypted_; }
    // Ends the session (QUIT, then close). Always safe, also when not connected.
    void disconnect() { transport_.close(); }

protected:
    explicit MailClient(const QString& label) : transport_(label) {}
    ~MailClient() = default;

    void requireConnected() const;
    // Called once the connection is up and before or right after the login
    // goes out: notes and says whether the login travels without TLS
    // although TLS was asked for where offered.
    void noteLoginSecurity(TlsUse tlsUse, const QString& host);
    // Credentials go into command lines: a line break would add a command.
    static void requireSingleLine(const QString& userName, const QString& password);

    MailTransport transport_;
    bool loginUnencrypted_ = false;
};

// The progress text of an "explicit TLS" login that went out in clear.
QString UnencryptedLoginText(const QString& host);

} // namespace mox
