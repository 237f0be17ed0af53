/*
 * Compares modification times to decide on a new export, and answers true whenever the comparison
 * cannot be made, so that doubt costs a repeated export and not a stale one.
 */
#include "book/IsOutOfDate.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "support/core/Paths.h"

namespace Kv {

namespace fs = std::filesystem;

namespace {

std::string WithoutTrailingBackslash(std::string path) {
    // Takes off one backslash at most.
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

}  // namespace

bool IsOutOfDate(const std::string& source, const std::string& target, bool force) {
    if (force) return true;
    if (v5r::IsUrl(source) || v5r::IsUrl(target)) return true;
    std::error_code error;
    const std::string targetPath = v5r::ResolvePathNoCase(WithoutTrailingBackslash(target));
    // A failed query also gives false here and so counts as a missing target.
    if (!fs::exists(targetPath, error)) return true;
    const std::string sourcePath = v5r::ResolvePathNoCase(WithoutTrailingBackslash(source));
    const auto targetTime = fs::last_write_time(targetPath, error);
    if (error) return true;
    const auto sourceTime = fs::last_write_time(sourcePath, error);
    if (error) return true;
    // Whole seconds, as the stream records them.
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    // A target at 10.2 s and a source at 10.9 s both count as 10, so the target is up to date.
    return duration_cast<seconds>(targetTime.time_since_epoch()) <
           duration_cast<seconds>(sourceTime.time_since_epoch());
}

}  // namespace Kv
