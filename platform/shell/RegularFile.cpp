/*
 * Opens paths that may turn out to be pipes or devices and reads content from regular files alone.
 * The file type is taken from the open descriptor, not the path, so the file that was tested is
 * the one that gets read. A descriptor from OpenWithoutWaiting belongs to its caller; the other
 * functions close those they open.
 */
#include "platform/shell/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::shell {

int OpenWithoutWaiting(const std::string& path, int flags, mode_t mode) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    // A caller that passed O_NONBLOCK keeps it. Otherwise it is cleared from the status flags just
    // read, so others such as O_APPEND survive.
    if (fd < 0 || (flags & O_NONBLOCK)) return fd;
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool IsRegularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool OpensAsRegularFile(const std::string& path) {
    const int fd = OpenWithoutWaiting(path, O_RDONLY);
    if (fd < 0) return false;
    const bool regular = IsRegularFile(fd);
    ::close(fd);
    return regular;
}

FileRead ReadRegularFile(const std::filesystem::path& path, std::uintmax_t ceiling,
                         std::string& text) {
    text.clear();
    const int fd = OpenWithoutWaiting(path.string(), O_RDONLY);
    if (fd < 0) return errno == ENOENT ? FileRead::kMissing : FileRead::kUnreadable;
    struct stat st {};
    FileRead outcome = FileRead::kRead;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        outcome = FileRead::kUnreadable;
    } else if (static_cast<std::uintmax_t>(st.st_size) > ceiling) {
        // The ceiling is inclusive: with a ceiling of 10, a file of 10 bytes is read and one of 11
        // is refused.
        outcome = FileRead::kTooLarge;
    } else {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) outcome = FileRead::kUnreadable;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        // A file cut while it was read holds what was there.
        text.resize(done);
    }
    ::close(fd);
    // A read that failed midway hands back no partial text.
    if (outcome != FileRead::kRead) text.clear();
    return outcome;
}

}  // namespace platform::shell
