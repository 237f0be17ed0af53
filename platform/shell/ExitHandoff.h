#pragma once
// Replacing the process by another program when it exits: the program is started through an
// argument vector (execv), never a shell and never looked up on PATH.

#include <filesystem>
#include <string>
#include <vector>

namespace platform::shell {

// At process exit (std::exit or a return from main) the process becomes the program, started
// with its own path as the first argument followed by the arguments. A later call replaces the
// program of an earlier one. When the program cannot be started the process ends normally.
void ReplaceProcessAtExit(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments);

// Forgets the program: the process ends normally.
void KeepProcessAtExit();

}  // namespace platform::shell
