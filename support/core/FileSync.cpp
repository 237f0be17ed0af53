/*
 * Flushes files to disk and replaces a file by renaming a synced new one over it. Syncing the
 * contents before the rename keeps the target name from pointing at data not yet written.
 */
#include "support/core/FileSync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace v5r {

namespace {

bool SyncPath(const std::string& path, int flags) {
    const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool synced = ::fsync(descriptor) == 0;
    // Close stands first so that the descriptor is released even when the sync failed.
    return ::close(descriptor) == 0 && synced;
}

// The process's umask as the kernel reports it; reading it through umask() would change it for
// every thread for a moment.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

}  // namespace

bool SyncFile(const std::string& path) { return SyncPath(path, O_RDONLY); }

bool SyncFolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return SyncPath(folder.empty() ? std::string(".") : folder.string(), O_RDONLY | O_DIRECTORY);
}

bool TakeReplacedMode(const std::string& work, const std::string& target) {
    struct stat old {};
    // Keeps only the nine permission bits of the old file; without one, a umask of 022 gives 0644.
    const mode_t mode =
        ::stat(target.c_str(), &old) == 0 ? old.st_mode & 0777 : 0666 & ~CurrentUmask();
    return ::chmod(work.c_str(), mode) == 0;
}

bool SyncAndRename(const std::string& work, const std::string& target) {
    if (!SyncFile(work) || std::rename(work.c_str(), target.c_str()) != 0) return false;
    // The rename has already happened, so a failed folder sync does not turn the result into
    // false.
    SyncFolderOf(target);
    return true;
}

}  // namespace v5r
