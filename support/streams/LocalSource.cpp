#include "support/streams/LocalSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace v5r {

LocalSource::~LocalSource() { Close(); }

bool LocalSource::Open(const std::string& path, int flags) {
    Close();
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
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
    readFailed_ = false;
}

std::int64_t LocalSource::Read(char* to, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::read(fd_, to + done, length - done);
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
    std::size_t done = 0;
    while (done < length) {
        const ssize_t put = ::write(fd_, from + done, length - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
        offset_ += put;
    }
    return true;
}

bool LocalSource::Position(std::int64_t offset) {
    if (::lseek(fd_, offset, SEEK_SET) != offset) return false;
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
