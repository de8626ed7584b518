#pragma once
// Modes of the mail clients and their TLS layer, as the stored settings
// select them (see ClientSettings for the mapping from stored integers).
#include <QString>

namespace mox {

enum class Pop3AuthType { UserPass, Apop, Sasl };
enum class SmtpAuthType { None, Default, Sasl };

// How a connection uses TLS.
enum class TlsUse {
    NoTlsSupport,   // plain connection
    UseImplicitTls, // TLS from the first byte (pop3s / smtps)
    UseRequireTls,  // STLS / STARTTLS after the greeting; fail when not offered
    UseExplicitTls  // STLS / STARTTLS when the server offers it
};

// Protocol method of the TLS layer. SSL 2.0 and 3.0 are not offered by any
// current TLS library and are refused at connect time.
enum class SslMethod { TlsV1, SslV2, SslV23, SslV3 };

// What the TLS layer is told: destination "host:port" plus the method.
struct TlsSettings {
    QString destination;
    QString host;
    int port = 0;
    SslMethod method = SslMethod::TlsV1;
};

struct Pop3Settings {
    QString host;
    int port = 0;
    Pop3AuthType authType = Pop3AuthType::UserPass;
    TlsUse tlsUse = TlsUse::NoTlsSupport;
    QString userName;
    QString password;
};

struct SmtpSettings {
    QString host;
    int port = 0;
    QString userName;
    QString password;
    SmtpAuthType authType = SmtpAuthType::None;
    TlsUse tlsUse = TlsUse::NoTlsSupport;
};

} // namespace mox
