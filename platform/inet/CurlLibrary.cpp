/*
 * Opens libcurl on the first call of Get and fills a table of function pointers, one for each
 * field of CurlLibrary. A missing library or symbol throws before the table is handed out, so
 * callers need not test its entries for null.
 */
#include "platform/inet/CurlLibrary.h"

#include <dlfcn.h>

#include <string>

#include "platform/inet/Inet.h"

namespace platform::inet {

namespace {

// The name libcurl has carried since its version 7.16 (the soname of its fourth interface).
constexpr const char* kLibrary = "libcurl.so.4";

// dlerror gives the message of the last failed dl call and clears it, so it is read before
// anything else. It may be null; then the text ends after the name.
Error LoadError(const std::string& what) {
    const char* reason = dlerror();
    return Error(ErrorKind::Other, CURLE_FAILED_INIT,
                 "cannot load " + what + (reason ? std::string(": ") + reason : std::string()));
}

template <typename Function>
void Bind(void* library, Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) throw LoadError(std::string(kLibrary) + " " + name);
}

CurlLibrary Load() {
    // RTLD_NOW makes unresolved symbols fail here rather than at some later call; RTLD_LOCAL keeps
    // libcurl's names from resolving symbols of libraries loaded later.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) throw LoadError(kLibrary);
    CurlLibrary curl;
    Bind(library, curl.global_init, "curl_global_init");
    Bind(library, curl.free, "curl_free");
    Bind(library, curl.url, "curl_url");
    Bind(library, curl.url_cleanup, "curl_url_cleanup");
    Bind(library, curl.url_get, "curl_url_get");
    Bind(library, curl.url_set, "curl_url_set");
    Bind(library, curl.share_init, "curl_share_init");
    Bind(library, curl.share_setopt, "curl_share_setopt");
    Bind(library, curl.multi_init, "curl_multi_init");
    Bind(library, curl.multi_cleanup, "curl_multi_cleanup");
    Bind(library, curl.multi_add_handle, "curl_multi_add_handle");
    Bind(library, curl.multi_remove_handle, "curl_multi_remove_handle");
    Bind(library, curl.multi_perform, "curl_multi_perform");
    Bind(library, curl.multi_info_read, "curl_multi_info_read");
    Bind(library, curl.multi_poll, "curl_multi_poll");
    Bind(library, curl.easy_init, "curl_easy_init");
    Bind(library, curl.easy_cleanup, "curl_easy_cleanup");
    Bind(library, curl.easy_setopt, "curl_easy_setopt");
    Bind(library, curl.easy_getinfo, "curl_easy_getinfo");
    Bind(library, curl.easy_pause, "curl_easy_pause");
    Bind(library, curl.easy_strerror, "curl_easy_strerror");
    Bind(library, curl.slist_append, "curl_slist_append");
    Bind(library, curl.slist_free_all, "curl_slist_free_all");
    return curl;
}

}  // namespace

// When Load throws, the static stays uninitialised, so the next call runs Load again.
const CurlLibrary& CurlLibrary::Get() {
    // Never unloaded: pooled connections and the share live until the process ends.
    static const CurlLibrary curl = Load();
    return curl;
}

}  // namespace platform::inet
