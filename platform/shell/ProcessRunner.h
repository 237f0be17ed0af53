#pragma once
// Starting outside programs: an argument vector handed to posix_spawn, never a shell, so no
// text of a path, URL or label is ever read as shell syntax.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::shell {

struct ProcessOutcome {
    // False when the program could not be started; error then tells why.
    bool started = false;
    // The exit status once the program ended; -1 when a signal ended it or the wait timed out
    // (the program is then killed).
    int exitStatus = -1;
    bool timedOut = false;
    std::string error;

    bool Succeeded() const { return started && exitStatus == 0; }
};

// Runs argv[0] (looked up on PATH when it holds no '/') with the arguments argv[1...] in the
// working folder (the caller's own when empty), standard input from /dev/null and no other
// inherited descriptor than standard output and error, and blocks until
// the program ends or the timeout (none when empty) passes, when it is killed. The program is
// always waited for, so no child is left behind unreaped.
ProcessOutcome RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                          std::optional<std::chrono::milliseconds> timeout = std::nullopt);

// As RunProcess, but the program runs under a small supervising process that adopts every
// process the program starts, however it leaves (a child in the background, a daemon that
// calls setsid and forks again): when the program ends, and when the timeout passes, every
// one of them is killed and reaped before the call returns, so nothing the program started
// runs or writes afterwards. Should the caller end first, the supervisor kills them as well.
// A tool that works through children of its own (a wrapper script) leaves nothing behind.
ProcessOutcome RunProcessTree(const std::vector<std::string>& argv,
                              const std::filesystem::path& folder,
                              std::optional<std::chrono::milliseconds> timeout = std::nullopt);

// The text for a start that failed: "CreateProcess failed: process=%s dir=%s parameters=%s
// error_code=%u" with the program, the folder, the arguments joined by blanks and errno.
std::string StartFailureText(const std::vector<std::string>& argv,
                             const std::filesystem::path& folder, int error);

}  // namespace platform::shell
