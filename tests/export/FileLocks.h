#pragma once
// The file locks (flock) the kernel lists in /proc/locks, read so that a test can tell that a
// process waits for a lock: that a run waits for its turn, without a fixed sleep.

#include <sys/types.h>

#include <chrono>
#include <functional>

namespace varolis::testing::web {

// Whether the process waits for a lock on a file.
bool WaitsForLock(pid_t pid);
// Waits until the process waits for a lock, while running() answers true and until the limit
// passes; true when it does.
bool WaitForLockWait(pid_t pid, const std::function<bool()>& running, std::chrono::seconds limit);

}  // namespace varolis::testing::web
