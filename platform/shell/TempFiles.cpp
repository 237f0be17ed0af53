/*
 * Creates temporary files and private folders, reporting failures by exception. The path of the
 * process's temporary folder lives in one global under a mutex, shared by the function that makes
 * the folder and the one that removes it. The cache folder is worked out from the environment or
 * the home folder, then goes through MakePrivateFolder before its path is returned.
 */
#include "platform/shell/TempFiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

namespace platform::shell {

namespace fs = std::filesystem;

namespace {

std::mutex processFolderMutex;
fs::path processFolder;

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir) return entry->pw_dir;
    throw std::runtime_error("no home folder for the cache");
}

}  // namespace

fs::path ProcessTempFolder() {
    std::lock_guard lock(processFolderMutex);
    if (!processFolder.empty()) return processFolder;
    std::string pattern =
        (fs::temp_directory_path() / ("varolis-" + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) ThrowErrno("cannot make the temporary folder " + pattern);
    processFolder = pattern;
    return processFolder;
}

void RemoveProcessTempFolder() {
    std::lock_guard lock(processFolderMutex);
    if (processFolder.empty()) return;
    std::error_code ec;
    // Errors land in ec, so cleaning up does not throw for them.
    if (fs::is_empty(processFolder, ec) && !ec) fs::remove(processFolder, ec);
    // Forgotten even when the folder stays, so a later ProcessTempFolder call makes a new one.
    processFolder.clear();
}

fs::path CreateUniqueFile(const fs::path& folder, std::string_view prefix,
                          std::string_view extension) {
    std::string pattern = (folder / prefix).string();
    pattern += "XXXXXX";
    pattern += extension;
    // mkstemps needs the suffix length to find the X's in front of it, 4 for ".txt", and writes
    // the chosen name into pattern.
    int fd = mkstemps(pattern.data(), static_cast<int>(extension.size()));
    if (fd < 0) ThrowErrno("cannot create a temporary file in " + folder.string());
    close(fd);
    return pattern;
}

void MakePrivateFolder(const fs::path& folder) {
    fs::path partial;
    // For "/a/b" this tries "/", "/a" and "/a/b" in turn; parents that already exist keep their
    // mode.
    for (const auto& part : folder) {
        partial /= part;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            ThrowErrno("cannot make the folder " + partial.string());
        }
    }
    struct stat status {};
    // lstat does not follow a link in the last place, so such a link fails the folder test below.
    if (lstat(folder.c_str(), &status) != 0) ThrowErrno("cannot examine " + folder.string());
    if (!S_ISDIR(status.st_mode)) throw std::runtime_error("not a folder: " + folder.string());
    if (status.st_uid != geteuid()) {
        throw std::runtime_error("folder belongs to another user: " + folder.string());
    }
    // Reached only for a folder this user owns; an existing one of mode 0755 becomes 0700.
    if ((status.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
        ThrowErrno("cannot make the folder private: " + folder.string());
    }
}

fs::path UserCacheFolder(std::string_view name) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    fs::path base = (xdg && *xdg == '/') ? fs::path(xdg) : HomeFolder() / ".cache";
    fs::path folder = base / name;
    MakePrivateFolder(folder);
    return folder;
}

}  // namespace platform::shell
