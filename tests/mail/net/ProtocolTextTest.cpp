// What reaches progress texts and the protocol trace: secrets blanked out,
// libcurl's informational lines turned into the texts the user sees.
#include "ProtocolText.h"

#include <gtest/gtest.h>

namespace mox {
namespace {

// RedactedCommand takes the raw command bytes plus a flag saying whether an AUTH exchange is in
// progress.
TEST(ProtocolText, SecretsInCommandsAreBlankedOut)
{
    struct Row {
        QByteArray command;
        bool inAuthExchange;
        QByteArray shown;
    };
    // "PASS s3cret word\r\n" becomes "PASS ****": the whole argument goes, spaces included, the
    // CRLF is dropped, and a lower-case "pass" comes out upper-case. APOP and AUTH keep their
    // first word, and inside an exchange the whole line is masked.
    const Row table[] = {
        {"PASS s3cret word\r\n", false, "PASS ****"},
        {"pass s3cret", false, "PASS ****"},
        {"APOP alice@rig.test 0123456789abcdef0123456789abcdef", false, "APOP alice@rig.test ****"},
        {"AUTH PLAIN AGFsaWNlAHMzY3JldA==", false, "AUTH PLAIN ****"}, // initial response
        {"AUTH CRAM-MD5", false, "AUTH CRAM-MD5"},
        {"YWxpY2UgZjAwZA==", true, "****"}, // answer to a challenge
        {"USER alice@rig.test", false, "USER alice@rig.test"},
        {"RETR 3", false, "RETR 3"},
    };
    for (const Row& row : table)
        EXPECT_EQ(RedactedCommand(row.command, row.inAuthExchange), row.shown) << row.command.constData();
}

// ProgressForCurlInfo returns an empty result for libcurl lines that carry nothing for the user,
// such as the "left intact" line.
TEST(ProtocolText, CurlInfoBecomesProgressText)
{
    // The leading spaces, the "Trying" wording, the trailing dots and the newline are all dropped.
    const auto connecting = ProgressForCurlInfo("  Trying 127.0.0.1:10110...\n");
    ASSERT_TRUE(connecting);
    EXPECT_FALSE(connecting->fromTls);
    EXPECT_EQ(connecting->text, QStringLiteral("Connecting to 127.0.0.1:10110."));

    // The host repeated in parentheses, the port and the "(#0)" number are all dropped.
    const auto connected = ProgressForCurlInfo("Connected to 127.0.0.1 (127.0.0.1) port 10110 (#0)\n");
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->text, QStringLiteral("Connected."));

    const auto tls = ProgressForCurlInfo("SSL connection using TLSv1.3 / TLS_AES_256_GCM_SHA384\n");
    ASSERT_TRUE(tls);
    EXPECT_TRUE(tls->fromTls);
    EXPECT_EQ(tls->text, QStringLiteral("TLS negotiated: TLSv1.3 / TLS_AES_256_GCM_SHA384"));

    EXPECT_FALSE(ProgressForCurlInfo("Connection #0 to host 127.0.0.1 left intact\n"));
}

} // namespace
} // namespace mox
