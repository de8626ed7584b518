/*
 * Fills POP3 or SMTP client settings and their TLS settings from the named columns of one row.
 * Text columns lose their trailing blanks, and numeric codes go through the converters for auth
 * type and TLS use.
 */
#include "ClientSetup.h"

#include "ClientSettings.h"

namespace mox {

namespace {

// Text columns are used without their trailing blanks.
QString textOf(const RowView& row, const char* column)
{
    return WithoutTrailingBlanks(row.value(QLatin1String(column)).toString());
}

} // namespace

void SetupPop3Client(const RowView& row, Pop3Settings& client, TlsSettings& tls)
{
    client.host = textOf(row, "POP3SERVER");
    client.port = row.integer(QStringLiteral("POP3PORTNO"));
    client.authType = Pop3AuthTypeFromSetting(row.integer(QStringLiteral("POP3AUTH")));
    client.tlsUse = TlsUseFromSetting(row.integer(QStringLiteral("POP3SSL")));
    client.userName = textOf(row, "POP3USERNAME");
    client.password = textOf(row, "POP3PWD");
    // This must come after host and port are set, because the TLS settings are built from them.
    // Both protocols read the same SSLVERSION column.
    tls = TlsSettingsFor(client.host, client.port, row.integer(QStringLiteral("SSLVERSION")));
}

void SetupSmtpClient(const RowView& row, SmtpSettings& client, TlsSettings& tls)
{
    client.host = textOf(row, "SMTPSERVER");
    client.port = row.integer(QStringLiteral("SMTPPORTNO"));
    client.userName = textOf(row, "SMTPUSERNAME");
    client.password = textOf(row, "SMTPPWD");
    client.authType = SmtpAuthTypeFromSetting(row.integer(QStringLiteral("SMTPAUTH")));
    client.tlsUse = TlsUseFromSetting(row.integer(QStringLiteral("SMTPSSL")));
    tls = TlsSettingsFor(client.host, client.port, row.integer(QStringLiteral("SSLVERSION")));
}

} // namespace mox
