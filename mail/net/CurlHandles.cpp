/*
 * Factory functions for libcurl easy and multi handles. Each one first makes sure the process-wide
 * libcurl set-up has run, then turns a null handle into a connection MailError.
 */
#include "CurlHandles.h"

#include "MailError.h"

#include <mutex>

namespace mox {
namespace {

void EnsureCurlGlobalInit()
{
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    // call_once runs curl_global_init exactly once, even with concurrent callers. Its result is
    // kept in a static, so if it fails, every later call throws the same error without trying
    // again.
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result != CURLE_OK)
        throw MailError(MailError::Kind::Connection,
                        QStringLiteral("The network library could not be initialised: %1")
                            .arg(QString::fromUtf8(curl_easy_strerror(result))));
}

} // namespace

CurlEasy MakeCurlEasy()
{
    EnsureCurlGlobalInit();
    CurlEasy easy(curl_easy_init());
    // curl_easy_init returns null on failure, and that is the only failure checked here.
    if (!easy)
        throw MailError(MailError::Kind::Connection,
                        QStringLiteral("The network library could not create a connection handle."));
    return easy;
}

CurlMulti MakeCurlMulti()
{
    EnsureCurlGlobalInit();
    CurlMulti multi(curl_multi_init());
    if (!multi)
        throw MailError(MailError::Kind::Connection,
                        QStringLiteral("The network library could not create a transfer handle."));
    return multi;
}

} // namespace mox
