#include "export/ExportLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "platform/shell/TempFiles.h"
#include "support/core/V5R_Exception.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOwnFolderName = "varolis-publish";
// Non-blocking, so that a FIFO under the name cannot hold the open up.
constexpr int kOpenFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

bool Locked(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// True when the path still names the open file: the run before may have removed it while
// this one waited, and a lock on a removed file guards nothing.
bool StillNamed(int fd, const fs::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// A regular file of the running user that no one else may open: no one else can hold a lock
// on it.
bool UsersOwnFile(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// The user's own folder of lock files: in the runtime folder the session gives the user, else
// in the user's cache folder. Throws std::exception when it cannot be made private.
fs::path OwnLockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/') return platform::shell::UserCacheFolder(kOwnFolderName);
    const fs::path folder = fs::path(runtime) / kOwnFolderName;
    platform::shell::MakePrivateFolder(folder);
    return folder;
}

}  // namespace

ExportLock::ExportLock(const fs::path& folder, const std::string& failure) : folder_(folder) {
    for (;;) {
        // Made again when the run before made it, failed and removed it while this one waited.
        std::error_code error;
        if (fs::create_directories(folder_, error)) madeFolder_ = true;
        fd_ = OpenInFolder();
        inFolder_ = fd_ >= 0;
        if (!inFolder_) fd_ = OpenOwn(failure);
        if (!Locked(fd_)) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        if (StillNamed(fd_, file_) && (inFolder_ || SameFolder())) return;
        ::close(fd_);
    }
}

ExportLock::~ExportLock() {
    if (fd_ < 0) return;
    // Removed while it is held, so a run that opened it meanwhile sees it gone and tries again.
    ::unlink(file_.c_str());
    ::close(fd_);
}

int ExportLock::OpenInFolder() {
    file_ = folder_ / kFileName;
    const int fd = ::open(file_.c_str(), kOpenFlags, 0600);
    if (fd < 0 || UsersOwnFile(fd)) return fd;
    ::close(fd);
    return -1;
}

int ExportLock::OpenOwn(const std::string& failure) {
    struct stat status {};
    if (::stat(folder_.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        throw V5R_EXCEPTION(failure + folder_.string() + " (the folder cannot be made)");
    device_ = status.st_dev;
    inode_ = status.st_ino;
    fs::path own;
    try {
        own = OwnLockFolder();
    } catch (const std::exception&) {
        throw V5R_EXCEPTION(failure + file_.string() +
                            " (no lock file of the user's own can be made there or in the "
                            "user's runtime or cache folder)");
    }
    char name[64];
    std::snprintf(name, sizeof name, "%jx-%jx.lock", static_cast<std::uintmax_t>(device_),
                  static_cast<std::uintmax_t>(inode_));
    file_ = own / name;
    const int fd = ::open(file_.c_str(), kOpenFlags, 0600);
    if (fd >= 0 && UsersOwnFile(fd)) return fd;
    if (fd >= 0) ::close(fd);
    throw V5R_EXCEPTION(failure + file_.string() + " (the lock file cannot be made)");
}

bool ExportLock::SameFolder() const {
    struct stat status {};
    return ::stat(folder_.c_str(), &status) == 0 && status.st_dev == device_ &&
           status.st_ino == inode_;
}

fs::path ExportLock::Key(const fs::path& folder) {
    std::error_code error;
    fs::path path = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error) path = fs::absolute(folder, error).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    return path;
}

ExportLock::Turns ExportLock::InOrder(const std::vector<fs::path>& folders,
                                      const std::string& failure) {
    Turns turns;
    for (const fs::path& folder : folders) turns.emplace(Key(folder), nullptr);
    for (auto& [folder, turn] : turns) turn = std::make_unique<ExportLock>(folder, failure);
    return turns;
}

bool ExportLock::IsLockFile(const fs::path& path) { return path.filename() == kFileName; }
