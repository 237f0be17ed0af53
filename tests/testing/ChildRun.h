#pragma once
// Runs a piece of a test in a child process of its own, for code that on a regression would
// never return (a read that waits on a named pipe, a copy of /dev/zero): the child is killed at
// a deadline, so the test fails there instead of holding the test run until its timeout. In
// the child, a file written past kChildFileBytes fails part-way as on a full disk, so a copy
// without end cannot fill the disk before the deadline.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace varolis::testing {

inline constexpr std::uintmax_t kChildFileBytes = std::uintmax_t{64} << 20;
// Far more than opening and reading a small file takes on a busy machine.
inline constexpr std::chrono::seconds kChildDeadline{30};

// The text body answers in the child ("threw: " and the exception's text when it threw), or a
// text in parentheses telling that the child was killed at the deadline or ended otherwise.
// The body runs on a copy of the process: what it changes in memory stays in the child, what
// it changes on disk is seen here.
std::string RunInChild(const std::function<std::string()>& body,
                       std::chrono::seconds deadline = kChildDeadline);

}  // namespace varolis::testing
