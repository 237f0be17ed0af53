/*
 * Keeps one shared pointer per thread, so a switch lives on while a thread holds it, even after
 * its owner drops it.
 */
#include "platform/inet/CancelSwitch.h"

#include <utility>

namespace platform::inet {

namespace {

thread_local std::shared_ptr<const CancelSwitch> held;

}  // namespace

void CancelSwitch::Hold(std::shared_ptr<const CancelSwitch> given) { held = std::move(given); }

const std::shared_ptr<const CancelSwitch>& CancelSwitch::Held() { return held; }

bool CancelSwitch::IsThreadCancelled() { return held && held->IsCancelled(); }

}  // namespace platform::inet
