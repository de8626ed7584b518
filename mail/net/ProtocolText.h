#pragma once
// Texts derived from what libcurl tells while it works: the progress texts
// shown to the user, and the protocol trace with every secret blanked out.
#include <QByteArray>
#include <QString>

#include <optional>

namespace mox {

struct ProgressText {
    bool fromTls = false; // reported under "SSL" rather than the protocol's label
    QString text;
};

// The progress text for one of libcurl's informational lines, if it is one
// the user should see (connecting, connected, TLS negotiated).
std::optional<ProgressText> ProgressForCurlInfo(const QByteArray& info);

// A client command as it may be shown or logged: passwords, APOP digests and
// every line of an authentication exchange are replaced by "****".
QByteArray RedactedCommand(const QByteArray& command, bool inAuthExchange);

} // namespace mox
