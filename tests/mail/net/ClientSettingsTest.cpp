// Mapping of the stored mail settings to client modes, fall-back rows
// included.
#include "ClientSettings.h"

#include <gtest/gtest.h>

namespace mox {
namespace {

// One stored integer and the mode each of the four conversion functions must return for it.
struct StoredSetting {
    int stored;
    Pop3AuthType pop3Auth;
    TlsUse tlsUse;
    SmtpAuthType smtpAuth;
    SslMethod sslMethod;
};

TEST(ClientSettings, StoredValuesSelectTheirModesAndUnlistedOnesFallBack)
{
    // Values 1 to 4 each select their own modes; 0, 5 and -1 all give the same modes as 1.
    const StoredSetting table[] = {
        {1, Pop3AuthType::UserPass, TlsUse::NoTlsSupport, SmtpAuthType::None, SslMethod::TlsV1},
        {2, Pop3AuthType::Apop, TlsUse::UseImplicitTls, SmtpAuthType::Default, SslMethod::SslV2},
        {3, Pop3AuthType::Sasl, TlsUse::UseRequireTls, SmtpAuthType::Sasl, SslMethod::SslV23},
        {4, Pop3AuthType::UserPass, TlsUse::UseExplicitTls, SmtpAuthType::None, SslMethod::SslV3},
        // 0 is what an empty column reads as.
        {0, Pop3AuthType::UserPass, TlsUse::NoTlsSupport, SmtpAuthType::None, SslMethod::TlsV1},
        {5, Pop3AuthType::UserPass, TlsUse::NoTlsSupport, SmtpAuthType::None, SslMethod::TlsV1},
        {-1, Pop3AuthType::UserPass, TlsUse::NoTlsSupport, SmtpAuthType::None, SslMethod::TlsV1},
    };
    for (const StoredSetting& row : table) {
        // Adds the stored value to every failure message from this row.
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(Pop3AuthTypeFromSetting(row.stored), row.pop3Auth);
        EXPECT_EQ(TlsUseFromSetting(row.stored), row.tlsUse);
        EXPECT_EQ(SmtpAuthTypeFromSetting(row.stored), row.smtpAuth);
        EXPECT_EQ(SslMethodFromSetting(row.stored), row.sslMethod);
    }
}

TEST(ClientSettings, TlsSettingsJoinHostWithoutPaddingAndPort)
{
    // Trailing blanks are cut from the host before it is joined with the port; 3 selects SslV23,
    // as in the table above.
    const TlsSettings tls = TlsSettingsFor(QStringLiteral("mail.rig.test     "), 995, 3);
    EXPECT_EQ(tls.destination, QStringLiteral("mail.rig.test:995"));
    EXPECT_EQ(tls.host, QStringLiteral("mail.rig.test"));
    EXPECT_EQ(tls.port, 995);
    EXPECT_EQ(tls.method, SslMethod::SslV23);

    // Even with an empty host and port 0 the destination keeps its "host:port" form, and 0 falls
    // back to TlsV1.
    const TlsSettings unset = TlsSettingsFor(QString(), 0, 0);
    EXPECT_EQ(unset.destination, QStringLiteral(":0"));
    EXPECT_EQ(unset.method, SslMethod::TlsV1);
}

} // namespace
} // namespace mox
