#pragma once
// Owners of libcurl handles. libcurl's global set-up runs once per process,
// before the first handle is made.
#include <curl/curl.h>

#include <memory>

namespace mox {

struct CurlEasyDeleter {
    void operator()(CURL* easy) const noexcept { curl_easy_cleanup(easy); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* multi) const noexcept { curl_multi_cleanup(multi); }
};
struct CurlSlistDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// Both raise MailError when libcurl cannot make the handle.
CurlEasy MakeCurlEasy();
CurlMulti MakeCurlMulti();

} // namespace mox
