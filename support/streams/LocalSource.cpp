#include "support/streams/LocalSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/shell/RegularFile.h"

namespace v5r {

LocalSource::~LocalSource() { Close(); }

// A file read is used only when it is a regular file; one written may also be a device.
bool LocalSource::Open(const std::string& path, int flags) {
    Close();
    const int fd = platform::shell::OpenWithoutWaiting(path, flags);
    if (fd < 0) return false;
    struct stat st {};
    const bool reads = (flags & O_ACCMODE) == O_RDONLY;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (reads && !S_ISREG(st.st_mode))) {
        ::close(fd);
        return false;
    }
    Adopt(fd);
    return true;
}

void LocalSource::Adopt(int fd) {
    Close();
    fd_ = fd;
    offset_ = 0;
    descriptorAt_ = ::lseek(fd_, 0, SEEK_CUR);
    readFailed_ = false;
}

// Reads at offset_ with pread, so that a read after Position costs one call; a descriptor
// that cannot be read at an offset (a pipe) is read where it stands.
std::int64_t LocalSource::Read(char* to, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const auto at = static_cast<off_t>(offset_ + static_cast<std::int64_t>(done));
        ssize_t got = descriptorAt_ < 0 ? ::read(fd_, to + done, length - done)
                                        : ::pread(fd_, to + done, length - done, at);
        if (got < 0 && errno == ESPIPE) {
            descriptorAt_ = -1;
            got = ::read(fd_, to + done, length - done);
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            readFailed_ = true;
            if (done == 0) return -1;
            break;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    offset_ += static_cast<std::int64_t>(done);
    return static_cast<std::int64_t>(done);
}

bool LocalSource::Write(const char* from, std::size_t length) {
    if (descriptorAt_ >= 0 && descriptorAt_ != offset_) {
        if (::lseek(fd_, offset_, SEEK_SET) != offset_) return false;
        descriptorAt_ = offset_;
    }
    std::size_t done = 0;
    while (done < length) {
        const ssize_t put = ::write(fd_, from + done, length - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
        offset_ += put;
    }
    if (descriptorAt_ >= 0) descriptorAt_ = offset_;
    return true;
}

// Only records the offset: reads go there with pread, and a write moves the descriptor first.
bool LocalSource::Position(std::int64_t offset) {
    if (offset < 0) return false;
    if (descriptorAt_ < 0) {
        if (::lseek(fd_, offset, SEEK_SET) != offset) return false;
    }
    offset_ = offset;
    return true;
}

std::int64_t LocalSource::End() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool LocalSource::Close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0 || errno == EINTR;
    fd_ = -1;
    return ok;
}

}  // namespace v5r
