/*
 * Holds the state that readers of the process share and passes their progress reports on. A report
 * goes to the reader's own callback if it has one, else to the process-wide one, else nowhere.
 */
#include "support/online/V5R_HttpProtocol.h"

#include <algorithm>
#include <limits>

#include "platform/inet/Inet.h"

namespace {

std::atomic<V5R_HttpProtocol::ProgressCallback> defaultCallback{nullptr};

// The callback takes 32-bit numbers: a total of 5000000000 is reported as 2147483647 instead of
// wrapping round to a wrong value.
std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

constinit v5r::ProcessSetting<int> V5R_HttpProtocol::batch_ranges{1};
std::atomic<int> V5R_HttpProtocol::head_ok{0};
std::atomic<int> V5R_HttpProtocol::requestsInProgress_{0};

void V5R_HttpProtocol::SetDefaultProgressCallback(ProgressCallback callback) {
    defaultCallback = callback;
}

void V5R_HttpProtocol::CancelReads() { platform::inet::CancelRequests(); }

void V5R_HttpProtocol::Progress(std::int64_t code, std::int64_t value, std::int64_t total) const {
    if (!reportProgress_) return;
    // The default is loaded once into a local, so a change by another thread cannot make it null
    // between the test and the call.
    ProgressCallback callback = callback_ ? callback_ : defaultCallback.load();
    if (callback) callback(Clamp32(code), Clamp32(value), Clamp32(total));
}

namespace v5r {

void SetProgressCallback(V5R_HttpProtocol::ProgressCallback callback) {
    V5R_HttpProtocol::SetDefaultProgressCallback(callback);
}

}  // namespace v5r
