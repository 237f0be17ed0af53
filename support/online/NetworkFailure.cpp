#include "support/online/NetworkFailure.h"

#include <mutex>

#include "support/core/V5R_Exception.h"

namespace v5r {

namespace {

std::mutex handlerMutex;
NetworkFailureHandler installed;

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
    if (auto handler = Current(); handler.end) handler.end(kind, message);
    throw V5R_EXCEPTION(message);
}

bool AskRetryOnTimeOut(const std::string& message) {
    auto handler = Current();
    return handler.askRetry && handler.askRetry(message);
}

}  // namespace v5r
