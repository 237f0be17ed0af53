/*
 * Keeps one process-wide handler behind a mutex and turns a failure into a call of that handler
 * followed by a throw, or a timeout into a yes or no.
 */
#include "support/online/NetworkFailure.h"

#include <mutex>

#include "platform/inet/CancelSwitch.h"
#include "support/core/V5R_Exception.h"

namespace v5r {

namespace {

std::mutex handlerMutex;
NetworkFailureHandler installed;

// Returns a copy, so that the handler runs without the mutex held and can itself install another
// one without a deadlock.
NetworkFailureHandler Current() {
    std::lock_guard lock(handlerMutex);
    return installed;
}

}  // namespace

void SetNetworkFailureHandler(NetworkFailureHandler handler) {
    std::lock_guard lock(handlerMutex);
    installed = std::move(handler);
}

void EndOnNetworkFailure(NetworkFailureKind kind, const std::string& message) {
    // The reads of a thread whose switch was thrown are abandoned: nothing is told of them.
    if (platform::inet::CancelSwitch::IsThreadCancelled()) throw V5R_EXCEPTION(message);
    if (auto handler = Current(); handler.end) handler.end(kind, message);
    throw V5R_EXCEPTION(message);
}

bool AskRetryOnTimeOut(const std::string& message) {
    if (platform::inet::CancelSwitch::IsThreadCancelled()) return false;
    auto handler = Current();
    return handler.askRetry && handler.askRetry(message);
}

}  // namespace v5r
