#pragma once
// Running outside programs from tests: argument vectors, never a shell.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace varolis::testing {

// Starts the program (looked up on PATH when the name has no '/') with stdout and stderr
// appended to the log file, or thrown away when the log is empty. Throws on failure.
pid_t StartProgram(const std::vector<std::string>& argv, const std::filesystem::path& log = {});

// Runs the program to its end and answers its exit status (-1 when killed by a signal).
int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& log = {});

// Waits for the process; answers its exit status, -1 when it died of a signal.
int WaitProgram(pid_t pid);

// A free TCP port on 127.0.0.1 at the time of asking.
int FreePort();

}  // namespace varolis::testing
