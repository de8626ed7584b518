// The rig's TLS and login promises as a client library sees them: the test
// authority is trusted by the system store, every port offers what it says,
// the logins the mail code relies on work, and the untrusted port is refused.
#include "MailRig.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <memory>

namespace mox::test {
namespace {

// unique_ptr with this deleter cleans up the curl handle on every exit, including an ASSERT's
// early return.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct RigConnection {
    const char* label;
    const char* scheme;
    // Pointer to a MailRig member function, called as (rig.*port)() to get the port for the row.
    int (MailRig::*port)() const;
    curl_usessl tls;
    const char* user;        // nullptr: no login
    const char* loginOptions; // e.g. "AUTH=CRAM-MD5"; nullptr: curl's choice
    bool wrongPassword;
    const char* host;
    CURLcode expected;
};

// Lets gtest print a failing parameter by its label.
void PrintTo(const RigConnection& connection, std::ostream* out) { *out << connection.label; }

class RigTlsTest : public ::testing::TestWithParam<RigConnection> {
protected:
    void SetUp() override { MOX_REQUIRE_RIG(); }
};

TEST_P(RigTlsTest, ConnectsAndLogsInAsPromised)
{
    const RigConnection& connection = GetParam();
    const MailRig& rig = MailRig::instance();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    ASSERT_TRUE(curl);

    const QByteArray url = QStringLiteral("%1://%2:%3/")
                               .arg(QLatin1String(connection.scheme), QLatin1String(connection.host))
                               .arg((rig.*connection.port)())
                               .toUtf8();
    // curl writes a detailed failure text here, which the final EXPECT prints.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    // With CONNECT_ONLY curl stops after connecting, TLS and login, so the result reflects only
    // those steps.
    curl_easy_setopt(curl.get(), CURLOPT_CONNECT_ONLY, 1L);
    // CURLUSESSL_ALL demands the STARTTLS upgrade on a plain port; pop3s and smtps rows use NONE
    // because TLS there comes from the scheme.
    curl_easy_setopt(curl.get(), CURLOPT_USE_SSL, long(connection.tls));
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, 15000L);
    // Declared at function scope so the data handed to curl stays alive through curl_easy_perform.
    QByteArray login;
    QByteArray password;
    if (connection.user) {
        const RigUser user = rig.user(QLatin1String(connection.user));
        login = user.login.toUtf8();
        // A wrong-password row sends the real password with "not-" in front of it.
        password = (connection.wrongPassword ? QStringLiteral("not-") + user.password : user.password).toUtf8();
        curl_easy_setopt(curl.get(), CURLOPT_USERNAME, login.constData());
        curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, password.constData());
    }
    // An option such as "AUTH=+APOP" or "AUTH=CRAM-MD5" pins the login method; without one, curl
    // picks from what the server offers.
    if (connection.loginOptions)
        curl_easy_setopt(curl.get(), CURLOPT_LOGIN_OPTIONS, connection.loginOptions);

    const CURLcode result = curl_easy_perform(curl.get());
    EXPECT_EQ(result, connection.expected) << url.constData() << ": " << curl_easy_strerror(result) << " " << error;
}

// Rows expecting CURLE_LOGIN_DENIED check refusal of a bad password, "Pop3sByHostName" connects by
// name instead of address, and the last row must fail certificate verification.
const RigConnection connections[] = {
    {"Pop3StlsPlainLogin", "pop3", &MailRig::pop3Port, CURLUSESSL_ALL, "alice", nullptr, false, "127.0.0.1", CURLE_OK},
    {"Pop3Apop", "pop3", &MailRig::pop3Port, CURLUSESSL_NONE, "responder", "AUTH=+APOP", false, "127.0.0.1",
     CURLE_OK},
    {"Pop3WrongPassword", "pop3", &MailRig::pop3Port, CURLUSESSL_NONE, "alice", nullptr, true, "127.0.0.1",
     CURLE_LOGIN_DENIED},
    {"Pop3sLogin", "pop3s", &MailRig::pop3sPort, CURLUSESSL_NONE, "subscriber", nullptr, false, "127.0.0.1",
     CURLE_OK},
    {"Pop3sByHostName", "pop3s", &MailRig::pop3sPort, CURLUSESSL_NONE, "bob", nullptr, false, "localhost", CURLE_OK},
    {"SmtpOpenPortStarttls", "smtp", &MailRig::smtpPort, CURLUSESSL_ALL, nullptr, nullptr, false, "127.0.0.1",
     CURLE_OK},
    {"SmtpAuthPortCramMd5WithoutTls", "smtp", &MailRig::smtpAuthPort, CURLUSESSL_NONE, "responder",
     "AUTH=CRAM-MD5", false, "127.0.0.1", CURLE_OK},
    {"SmtpAuthPortWrongPassword", "smtp", &MailRig::smtpAuthPort, CURLUSESSL_NONE, "responder", nullptr, true,
     "127.0.0.1", CURLE_LOGIN_DENIED},
    {"SmtpSecurePortStarttlsAndLogin", "smtp", &MailRig::smtpSecurePort, CURLUSESSL_ALL, "alice", nullptr, false,
     "127.0.0.1", CURLE_OK},
    {"SmtpsLogin", "smtps", &MailRig::smtpsPort, CURLUSESSL_NONE, "alice", "AUTH=LOGIN", false, "127.0.0.1",
     CURLE_OK},
    {"UntrustedCertificateRefused", "smtps", &MailRig::untrustedTlsPort, CURLUSESSL_NONE, nullptr, nullptr, false,
     "127.0.0.1", CURLE_PEER_FAILED_VERIFICATION},
};

// The label becomes the test name, so each label must be unique and usable as a gtest name.
INSTANTIATE_TEST_SUITE_P(Ports, RigTlsTest, ::testing::ValuesIn(connections),
                         [](const ::testing::TestParamInfo<RigConnection>& info) { return info.param.label; });

} // namespace
} // namespace mox::test
