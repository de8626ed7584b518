#pragma once
// Maps the integers stored in the mail settings columns to the client modes.
// A stored value outside the listed ones (0, empty) falls to each table's
// default: user name and password for POP3, no authentication for SMTP, no
// TLS, and TLS 1.0 at the lowest.
#include "MailTypes.h"

#include <QString>

namespace mox {

Pop3AuthType Pop3AuthTypeFromSetting(int stored);
TlsUse TlsUseFromSetting(int stored);
SmtpAuthType SmtpAuthTypeFromSetting(int stored);
SslMethod SslMethodFromSetting(int stored);

// TLS layer settings for one server: destination "host:port", host and port
// as given (host without trailing blanks), method from the stored version.
TlsSettings TlsSettingsFor(const QString& host, int port, int sslVersionSetting);

// Text columns are blank-padded; names are used without trailing blanks.
QString WithoutTrailingBlanks(const QString& text);

} // namespace mox
