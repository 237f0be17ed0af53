#pragma once
// The process-wide connection pool, DNS cache and TLS session cache of every HTTP session.
//
// Every request's curl handle joins one curl share, so the readers of one server's files use
// the same kept-alive connections, whichever session or thread sends them. The share guards
// its own data with the lock callbacks installed here. libcurl 7.88 still touches a pooled
// connection outside those locks when it takes one from the pool or hands one back, so every
// call that can do that (adding, driving, pausing, removing and cleaning up a transfer) is
// made under CallLock(); waiting for sockets is not, so a thread never waits for another's
// slow server.

#include <cstdint>
#include <mutex>

namespace platform::inet {

class SharedCache {
public:
    // The curl share (CURLSH*), made on first use and kept until the process ends.
    static void* Handle();
    // Serialises the curl calls that take connections from the pool or hand them back.
    static std::unique_lock<std::mutex> CallLock();
    // Connections opened by this process so far.
    static std::int64_t ConnectionsOpened();
    static void CountConnection();
};

}  // namespace platform::inet
