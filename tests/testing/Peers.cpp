/*
 * Looks programs up in the folders of PATH and reads the CI variable, so that tests can decide
 * between failing and skipping when a peer is missing.
 */
#include "tests/testing/Peers.h"

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string_view>

namespace varolis::testing {

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view folders(path);
    while (!folders.empty()) {
        // The last folder has no colon after it, so the end is clamped to the length.
        // "/usr/bin:/bin" is cut at 8, leaving "/bin", which is cut at 4 and leaves nothing.
        const std::size_t end = std::min(folders.find(':'), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(0, end)) / program;
        // With an error code, a folder that cannot be read counts as a miss instead of throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return true;
        folders.remove_prefix(std::min(end + 1, folders.size()));
    }
    return false;
}

std::string MissingPrograms(std::initializer_list<const char*> programs) {
    std::string missing;
    for (const char* program : programs) {
        if (OnPath(program)) continue;
        if (!missing.empty()) missing += ' ';
        missing += program;
    }
    return missing;
}

bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

}  // namespace varolis::testing
