#pragma once
// The text of the system's exception an action throws, for tests that compare failure texts.

#include <functional>
#include <string>

#include "support/core/V5R_Exception.h"

namespace varolis::testing {

inline std::string ThrownText(const std::function<void()>& action) {
    try {
        action();
    } catch (const V5R_EXCEPTION& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

}  // namespace varolis::testing
