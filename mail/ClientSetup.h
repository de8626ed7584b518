#pragma once
// Copies the mail settings of an auto-responder row (or of the settings
// row: the same column names) into the settings of a client and of its TLS
// layer. They only configure; the caller checks for a blank server.
#include "MailTypes.h"
#include "RowView.h"

namespace mox {

void SetupPop3Client(const RowView& row, Pop3Settings& client, TlsSettings& tls);
void SetupSmtpClient(const RowView& row, SmtpSettings& client, TlsSettings& tls);

} // namespace mox
