/*
 * Both functions first strip trailing CR and LF and then surrounding blanks. One turns libcurl's
 * informational lines into progress texts, and the other turns client command lines into a trace
 * form with secrets blanked.
 */
#include "ProtocolText.h"

#include <QList>

namespace mox {
namespace {

constexpr char Hidden[] = "****";

QByteArray Trimmed(QByteArray text)
{
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return text.trimmed();
}

} // namespace

// Only three prefixes are recognised, and any other line yields no text. For example, "Trying
// X..." becomes "Connecting to X.".
std::optional<ProgressText> ProgressForCurlInfo(const QByteArray& raw)
{
    const QByteArray info = Trimmed(raw);
    if (info.startsWith("Trying ")) {
        QByteArray address = info.mid(7);
        if (address.endsWith("..."))
            address.chop(3);
        return ProgressText{false, QStringLiteral("Connecting to %1.").arg(QString::fromUtf8(address))};
    }
    if (info.startsWith("Connected to "))
        return ProgressText{false, QStringLiteral("Connected.")};
    static const QByteArray tlsPrefix("SSL connection using ");
    if (info.startsWith(tlsPrefix))
        return ProgressText{true, QStringLiteral("TLS negotiated: %1")
                                      .arg(QString::fromUtf8(info.mid(tlsPrefix.size())))};
    return std::nullopt;
}

QByteArray RedactedCommand(const QByteArray& raw, bool inAuthExchange)
{
    const QByteArray command = Trimmed(raw);
    // Every line of an exchange is hidden whole, so no SASL response appears in the trace.
    if (inAuthExchange)
        return Hidden;
    const QList<QByteArray> words = command.split(' ');
    const QByteArray verb = words.first().toUpper();
    if (verb == "PASS")
        return "PASS " + QByteArray(Hidden);
    // APOP keeps its second word and hides the digest. AUTH keeps the mechanism and hides only an
    // initial response, so a bare "AUTH PLAIN" stays as sent.
    if (verb == "APOP" && words.size() > 1)
        return "APOP " + words[1] + ' ' + Hidden;
    if (verb == "AUTH" && words.size() > 2) // mechanism with an initial response
        return "AUTH " + words[1] + ' ' + Hidden;
    return command;
}

} // namespace mox
