#include "export/ExportLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/core/V5R_Exception.h"

namespace fs = std::filesystem;

namespace {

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

}  // namespace

ExportLock::ExportLock(const fs::path& folder, const std::string& failure)
    : file_(folder / kFileName) {
    for (;;) {
        fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            const std::string reason =
                errno == ELOOP ? "a link stands under the lock file's name"
                : errno == EACCES || errno == EPERM
                    ? "the lock file is another user's, or the folder cannot be written"
                    : "the lock file cannot be made";
            throw V5R_EXCEPTION(failure + file_.string() + " (" + reason + ")");
        }
        if (!Locked(fd_)) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        if (StillNamed(fd_, file_)) return;
        ::close(fd_);
    }
}

ExportLock::~ExportLock() {
    if (fd_ < 0) return;
    // Removed while it is held, so a run that opened it meanwhile sees it gone and tries again.
    ::unlink(file_.c_str());
    ::close(fd_);
}

bool ExportLock::IsLockFile(const fs::path& path) { return path.filename() == kFileName; }
