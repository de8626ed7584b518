/*
 * Each server line is classed as a complete reply, a refusal, a continuation or a fault, and the
 * last complete reply is recorded. commandSent() must see each client line before its answer,
 * because the stored verb decides whether a POP3 +OK opens a CAPA list. The auth and CAPA states
 * outlive startTransfer().
 */
#include "ServerReplies.h"

#include <cctype>

namespace mox {
namespace {

QByteArray WithoutLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

QByteArray Verb(const QByteArray& command)
{
    const qsizetype blank = command.indexOf(' ');
    return (blank < 0 ? command : command.left(blank)).toUpper();
}

QString Shown(const QByteArray& line)
{
    constexpr qsizetype Shown = 120;
    QString text = QString::fromUtf8(line.left(Shown));
    if (line.size() > Shown)
        text += QStringLiteral("...");
    return text;
}

} // namespace

void ServerReplies::commandSent(const QByteArray& line)
{
    const QByteArray command = WithoutLineEnd(line);
    const QByteArray verb = Verb(command);
    // Lines sent during an AUTH exchange are SASL responses rather than commands, so the AUTH verb
    // itself stays as the last command.
    if (!inAuth_)
        lastCommand_ = verb;
    if (verb == "AUTH")
        inAuth_ = true;
    if (verb == "QUIT")
        quitSent_ = true;
}

void ServerReplies::startTransfer()
{
    lastReply_.clear();
    lastRefused_ = false;
    partial_ = false;
    quitSent_ = false;
}

void ServerReplies::complete(const QByteArray& text, bool refused)
{
    // After QUIT, its +OK would replace a refusal already recorded, so the first reply of the
    // transfer wins. QUIT's reply is taken only when there was none before it.
    if (quitSent_ && !lastReply_.isEmpty())
        return;
    lastReply_ = QString::fromUtf8(text);
    lastRefused_ = refused;
    partial_ = false;
}

QString ServerReplies::lineReceived(const QByteArray& raw)
{
    const QByteArray line = WithoutLineEnd(raw);
    if (line.size() > MaxLineLength)
        return QStringLiteral("The server sent an over-long reply line (%1 characters).").arg(line.size());
    return protocol_ == MailProtocol::Pop3 ? pop3Line(line) : smtpLine(line);
}

QString ServerReplies::pop3Line(const QByteArray& line)
{
    if (inCapaList_) {
        if (line == ".")
            inCapaList_ = false;
        return {};
    }
    if (line.startsWith("+OK")) {
        inAuth_ = false;
        // After CAPA, the +OK opens a dot-ended list whose lines are skipped unchecked.
        inCapaList_ = lastCommand_ == "CAPA";
        complete(line, false);
        partial_ = inCapaList_;
        return {};
    }
    if (line.startsWith("-ERR")) {
        inAuth_ = false;
        complete(line, true);
        return {};
    }
    if (line.startsWith('+') && inAuth_) // SASL challenge
        return {};
    partial_ = true;
    return QStringLiteral("The server sent a malformed reply: %1").arg(Shown(line));
}

QString ServerReplies::smtpLine(const QByteArray& line)
{
    const bool hasCode = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0]))
        && std::isdigit(static_cast<unsigned char>(line[1]))
        && std::isdigit(static_cast<unsigned char>(line[2]));
    const char separator = line.size() > 3 ? line[3] : ' ';
    // A line is a fault when it lacks a three-digit code followed by a blank or hyphen, or when
    // its code differs from the earlier lines of the same reply. For example, "250-SIZE" then "250
    // OK" builds "250 SIZE OK".
    if (!hasCode || (separator != ' ' && separator != '-')
        || (!pending_.isEmpty() && !line.startsWith(pending_.left(3)))) {
        pending_.clear();
        partial_ = true;
        return QStringLiteral("The server sent a malformed reply: %1").arg(Shown(line));
    }
    if (pending_.size() + line.size() > MaxReplySize) {
        pending_.clear();
        partial_ = true;
        return QStringLiteral("The server sent an over-long reply (more than %1 bytes).").arg(MaxReplySize);
    }
    pending_ += pending_.isEmpty() ? line.left(3) : QByteArray();
    if (line.size() > 4)
        pending_ += ' ' + line.mid(4);
    if (separator == '-') {
        partial_ = true;
        return {};
    }
    const char kind = line[0];
    // During AUTH, a 334 is a challenge and not a result, so the exchange stays open and nothing
    // is recorded.
    if (line.startsWith("334") && inAuth_) { // SASL challenge
        pending_.clear();
        return {};
    }
    inAuth_ = false;
    complete(pending_, kind == '4' || kind == '5');
    pending_.clear();
    return {};
}

} // namespace mox
