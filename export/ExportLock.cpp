#include "export/ExportLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <system_error>

#include "export/PublishFailure.h"
#include "platform/shell/TempFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOwnFolderName = "varolis-publish";
// Non-blocking, so that a FIFO under the name cannot hold the open up.
constexpr int kOpenFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Waits for the lock; false when the file system cannot lock files.
bool Locked(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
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

}  // namespace

ExportLock::ExportLock(const fs::path& folder, const std::string& failure, Use use)
    : folder_(folder), use_(use) {
    // Every run takes its own lock file first, then the folder's.
    while (!TakeOwn(failure)) {
    }
    if (use_ != Use::kWrite) return;
    while (!TakeInFolder()) {
    }
}

ExportLock::~ExportLock() {
    Release(inFolder_);
    Release(own_);
}

bool ExportLock::TakeOwn(const std::string& failure) {
    // Made again when the run before made it, failed and removed it while this one waited.
    std::error_code error;
    if (fs::create_directories(folder_, error)) madeFolder_ = true;
    struct stat status {};
    if (::stat(folder_.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        throw PublishFailure(failure + folder_.string() + " (the folder cannot be made)");
    device_ = status.st_dev;
    inode_ = status.st_ino;
    const fs::path folder = OwnFolder(failure, folder_);
    char name[64];
    std::snprintf(name, sizeof name, "%jx-%jx.lock", static_cast<std::uintmax_t>(device_),
                  static_cast<std::uintmax_t>(inode_));
    own_.path = folder / name;
    own_.fd = ::open(own_.path.c_str(), kOpenFlags, 0600);
    if (own_.fd < 0 || !UsersOwnFile(own_.fd)) {
        if (own_.fd >= 0) ::close(own_.fd);
        own_.fd = -1;
        throw PublishFailure(failure + folder_.string() + " (the lock file " + own_.path.string() +
                             " cannot be made)");
    }
    const bool locked = Locked(own_.fd, use_ == Use::kWrite ? LOCK_EX : LOCK_SH);
    if (locked && StillNamed(own_.fd, own_.path) && SameFolder()) return true;
    ::close(own_.fd);
    own_.fd = -1;
    // Without locks on the file system the run goes without; else the file was removed or the
    // folder replaced while the run waited.
    return !locked;
}

bool ExportLock::TakeInFolder() {
    inFolder_.path = folder_ / kFileName;
    inFolder_.fd = ::open(inFolder_.path.c_str(), kOpenFlags, 0600);
    if (inFolder_.fd < 0) return true;
    // Anything but a file of the user's, or a file system without locks: the own lock alone.
    const bool alone = !UsersOwnFile(inFolder_.fd) || !Locked(inFolder_.fd, LOCK_EX);
    if (!alone && StillNamed(inFolder_.fd, inFolder_.path)) return true;
    ::close(inFolder_.fd);
    inFolder_.fd = -1;
    return alone;
}

void ExportLock::Release(LockFile& file) {
    if (file.fd < 0) return;
    // Removed only by its last holder, while it holds it alone: a run that opened it meanwhile
    // sees it gone and tries again. Tried without waiting: while another run holds the file too,
    // the file stays.
    if (::flock(file.fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(file.fd, file.path))
        ::unlink(file.path.c_str());
    ::close(file.fd);
    file.fd = -1;
}

fs::path ExportLock::OwnFolder(const std::string& failure, const fs::path& folder) {
    try {
        return platform::shell::UserCacheFolder(kOwnFolderName);
    } catch (const std::exception&) {
        throw PublishFailure(failure + folder.string() +
                             " (no lock file of the user's own can be made in the user's cache "
                             "folder)");
    }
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
    if (folders.empty()) return {};
    // Told of the folder the run writes, not of the first folder above it.
    OwnFolder(failure, Key(folders.back()));
    std::map<fs::path, Use> uses;
    for (const fs::path& folder : folders) {
        const fs::path key = Key(folder);
        uses[key] = Use::kWrite;
        for (fs::path above = key; above.has_relative_path();) {
            above = above.parent_path();
            uses.emplace(above, Use::kInside);
        }
    }
    Turns turns;
    for (const auto& [folder, use] : uses)
        turns.emplace(folder, std::make_unique<ExportLock>(folder, failure, use));
    return turns;
}

bool ExportLock::IsLockFile(const fs::path& path) { return path.filename() == kFileName; }
