#include "platform/CurlLibrary.h"

#include "platform/HttpError.h"
#include "platform/SharedLibrary.h"

namespace plivok {

namespace {

CurlLibrary bound()
{
    const SharedLibrary library{"libcurl.so.4"};
    CurlLibrary curl{};
    library.bind(curl.global_init, "curl_global_init");
    library.bind(curl.easy_init, "curl_easy_init");
    library.bind(curl.easy_cleanup, "curl_easy_cleanup");
    library.bind(curl.easy_setopt, "curl_easy_setopt");
    library.bind(curl.easy_getinfo, "curl_easy_getinfo");
    library.bind(curl.easy_strerror, "curl_easy_strerror");
    library.bind(curl.easy_pause, "curl_easy_pause");
    library.bind(curl.multi_init, "curl_multi_init");
    library.bind(curl.multi_cleanup, "curl_multi_cleanup");
    library.bind(curl.multi_setopt, "curl_multi_setopt");
    library.bind(curl.multi_add_handle, "curl_multi_add_handle");
    library.bind(curl.multi_remove_handle, "curl_multi_remove_handle");
    library.bind(curl.multi_socket_action, "curl_multi_socket_action");
    library.bind(curl.multi_info_read, "curl_multi_info_read");
    library.bind(curl.slist_append, "curl_slist_append");
    library.bind(curl.slist_free_all, "curl_slist_free_all");
    library.bind(curl.url, "curl_url");
    library.bind(curl.url_cleanup, "curl_url_cleanup");
    library.bind(curl.url_dup, "curl_url_dup");
    library.bind(curl.url_get, "curl_url_get");
    library.bind(curl.url_set, "curl_url_set");
    library.bind(curl.free, "curl_free");
    if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        throw HttpError(HttpError::Code::other, QStringLiteral("libcurl did not start"));
    return curl;
}

} // namespace

const CurlLibrary& CurlLibrary::get()
{
    // One for the process, as the library's own state is. A failure leaves it unmade, and the next
    // exchange tries again.
    static const CurlLibrary curl = [] {
        try {
            return bound();
        } catch (const LibraryError& error) {
            throw HttpError(HttpError::Code::other, QString::fromStdString(error.what()));
        }
    }();
    return curl;
}

} // namespace plivok
