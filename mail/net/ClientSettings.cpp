/*
 * Tables that turn stored setting integers into client enums, plus cleanup of blank-padded host
 * text. Each switch sends 1, 0 and any unlisted value to the same default.
 */
#include "ClientSettings.h"

namespace mox {

Pop3AuthType Pop3AuthTypeFromSetting(int stored)
{
    switch (stored) {
    case 2: return Pop3AuthType::Apop;
    case 3: return Pop3AuthType::Sasl;
    // For example, a stored 0 or 9 gives user name and password, just as 1 does.
    default: return Pop3AuthType::UserPass; // 1 and anything unlisted
    }
}

TlsUse TlsUseFromSetting(int stored)
{
    switch (stored) {
    // The values 2, 3 and 4 map to implicit TLS, required TLS and explicit TLS in that order, not
    // in the enum's own order.
    case 2: return TlsUse::UseImplicitTls;
    case 3: return TlsUse::UseRequireTls;
    case 4: return TlsUse::UseExplicitTls;
    default: return TlsUse::NoTlsSupport; // 1 and anything unlisted
    }
}

SmtpAuthType SmtpAuthTypeFromSetting(int stored)
{
    switch (stored) {
    case 2: return SmtpAuthType::Default;
    case 3: return SmtpAuthType::Sasl;
    default: return SmtpAuthType::None; // 1 and anything unlisted
    }
}

SslMethod SslMethodFromSetting(int stored)
{
    switch (stored) {
    case 2: return SslMethod::SslV2;
    case 3: return SslMethod::SslV23;
    case 4: return SslMethod::SslV3;
    default: return SslMethod::TlsV1; // 1 and anything unlisted
    }
}

QString WithoutTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    // Only trailing whitespace is removed and leading blanks stay. An all-blank text becomes
    // empty.
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

TlsSettings TlsSettingsFor(const QString& host, int port, int sslVersionSetting)
{
    TlsSettings tls;
    tls.host = WithoutTrailingBlanks(host);
    tls.port = port;
    // The destination is built from the cleaned host, so host "mx   " with port 587 gives
    // "mx:587".
    tls.destination = tls.host + QLatin1Char(':') + QString::number(port);
    tls.method = SslMethodFromSetting(sslVersionSetting);
    return tls;
}

} // namespace mox
