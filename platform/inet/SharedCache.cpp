/*
 * Builds the one curl share that the HTTP handles of the process join, and keeps the locks around
 * it. The per-kind locks are taken by libcurl through the callbacks, while callMutex is taken by
 * callers around their own curl calls. The connection count is atomic and needs neither lock.
 */
#include "platform/inet/SharedCache.h"

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <new>

#include "platform/inet/CurlLibrary.h"

namespace platform::inet {

namespace {

std::mutex callMutex;
std::atomic<std::int64_t> connectionsOpened{0};
// One lock per kind of shared data (DNS, TLS sessions, connections, the share itself).
std::array<std::mutex, CURL_LOCK_DATA_LAST> dataLocks;

void Lock(CURL*, curl_lock_data data, curl_lock_access, void*) {
    dataLocks[static_cast<std::size_t>(data)].lock();
}

void Unlock(CURL*, curl_lock_data data, void*) {
    dataLocks[static_cast<std::size_t>(data)].unlock();
}

CURLSH* MakeShare() {
    const CurlLibrary& curl = CurlLibrary::Get();
    curl.global_init(CURL_GLOBAL_DEFAULT);
    CURLSH* share = curl.share_init();
    if (!share) throw std::bad_alloc();
    // The lock callbacks are in place before the share is handed out, since handles on several
    // threads use it at once.
    curl.share_setopt(share, CURLSHOPT_LOCKFUNC, &Lock);
    curl.share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Unlock);
    curl.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    return share;
}

}  // namespace

void* SharedCache::Handle() {
    // Never cleaned up: pooled connections may serve requests until the process ends.
    static CURLSH* const share = MakeShare();
    return share;
}

// The lock lasts as long as the returned object, so a caller must keep it in a variable for the
// whole curl call.
std::unique_lock<std::mutex> SharedCache::CallLock() { return std::unique_lock(callMutex); }

std::int64_t SharedCache::ConnectionsOpened() { return connectionsOpened.load(); }

void SharedCache::CountConnection() { ++connectionsOpened; }

}  // namespace platform::inet
