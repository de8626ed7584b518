#pragma once
// Follows the reply lines of one POP3 or SMTP session: keeps the last
// complete reply (whose text becomes the error of a refused command), checks
// that each line has the protocol's form and a sane length, and knows when
// the client is inside an authentication exchange (whose lines are secret).
#include <QByteArray>
#include <QString>

namespace mox {

enum class MailProtocol { Pop3, Smtp };

class ServerReplies {
public:
    // Longer reply lines are a protocol fault. Both protocols allow 512
    // octets; real servers stay far below this.
    static constexpr qsizetype MaxLineLength = 2048;
    // A multi-line SMTP reply longer than this in total is a protocol fault:
    // a server that never ends its reply must not grow memory without end.
    // Real EHLO replies stay under a kilobyte.
    static constexpr qsizetype MaxReplySize = 64 * 1024;

    explicit ServerReplies(MailProtocol protocol) : protocol_(protocol) {}

    // A command line the client sent (without or with CRLF).
    void commandSent(const QByteArray& line);
    // A line the server sent. Returns a description of the fault when the
    // line breaks the protocol, an empty string otherwise.
    QString lineReceived(const QByteArray& line);

    // Forgets the last reply: each transfer reports its own.
    void startTransfer();
    // Text of the last complete reply of this transfer (lines of a
    // multi-line SMTP reply joined by a blank); empty when there was none.
    QString lastReply() const { return lastReply_; }
    // The last complete reply refused the command and nothing came after it.
    bool endsWithRefusal() const { return lastRefused_ && !partial_; }
    bool inAuthExchange() const { return inAuth_; }

private:
    QString pop3Line(const QByteArray& line);
    QString smtpLine(const QByteArray& line);
    void complete(const QByteArray& text, bool refused);

    MailProtocol protocol_;
    QByteArray lastCommand_;
    QByteArray pending_;      // lines of an SMTP reply not finished yet
    bool inCapaList_ = false; // POP3 CAPA answers with a dot-ended list
    bool inAuth_ = false;
    bool partial_ = false;    // lines received after the last complete reply
    bool lastRefused_ = false;
    bool quitSent_ = false;   // libcurl ends a failed command with QUIT: its
                              // answer must not hide the refusal
    QString lastReply_;
};

} // namespace mox
