#pragma once
// Waiting in a window test for what it needs next: the toolkit handles its events until a
// condition holds or a deadline in time passed, never for a number of rounds or a fixed time.

#include <chrono>
#include <functional>
#include <string_view>

namespace varolis::testing {

// How long a window test waits for what it needs next: long enough for a busy two-core
// machine running the sanitizer build.
inline constexpr std::chrono::seconds kWindowWait{30};

// Lets the toolkit handle events until the condition holds or the deadline passed; whether the
// condition held.
bool PumpUntil(const std::function<bool()>& condition);
// The same, failing the running test at the caller's line with what it waited for when the
// deadline passed.
bool PumpUntil(const std::function<bool()>& condition, std::string_view what,
               std::chrono::milliseconds deadline = kWindowWait,
               const char* file = __builtin_FILE(), int line = __builtin_LINE());
// Lets the toolkit handle what is queued now and draw: the X server has answered everything the
// program asked of it, the events that came are handled, and every shown top-level window has
// had a frame (its layout and paint) since.
void Pump();

}  // namespace varolis::testing
