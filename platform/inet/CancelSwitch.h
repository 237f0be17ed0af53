#pragma once
// Abandons the requests of the threads that hold it: once Cancel is called, each request such
// a thread sent while holding the switch fails with ErrorKind::Cancelled the next time it waits
// for its server, and each one it sends afterwards fails at once. Requests of other threads go
// on. A worker whose reads are no longer wanted holds one, and its owner throws it.

#include <atomic>
#include <memory>

namespace platform::inet {

class CancelSwitch {
public:
    // Any thread may call these.
    void Cancel() { cancelled_ = true; }
    bool IsCancelled() const { return cancelled_.load(); }

    // Gives the switch to the calling thread for the requests it sends from now on; null takes
    // it away.
    static void Hold(std::shared_ptr<const CancelSwitch> held);
    // The switch the calling thread holds, or null.
    static const std::shared_ptr<const CancelSwitch>& Held();
    // True when the calling thread holds a switch that was thrown.
    static bool IsThreadCancelled();

private:
    std::atomic<bool> cancelled_{false};
};

}  // namespace platform::inet
