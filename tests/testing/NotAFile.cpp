/*
 * Plants pipes, links and sparse files at paths where a regular file is expected; HeldPipe owns
 * its one descriptor from constructor to destructor.
 */
#include "tests/testing/NotAFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace varolis::testing {

HeldPipe::HeldPipe(const std::filesystem::path& path, const std::string& bytes) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path.string());
    // Being reader and writer at once, this descriptor lets the open succeed with no peer, and no
    // other reader sees end of file while it lives. O_NONBLOCK makes Drain's read fail on an empty
    // pipe instead of waiting, which ends its loop.
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("open " + path.string());
    if (!bytes.empty() &&
        ::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("write " + path.string());
    }
}

HeldPipe::~HeldPipe() {
    if (fd_ >= 0) ::close(fd_);
}

std::string HeldPipe::Drain() {
    std::string held;
    char piece[4096];
    for (ssize_t got; (got = ::read(fd_, piece, sizeof piece)) > 0;) {
        held.append(piece, static_cast<std::size_t>(got));
    }
    return held;
}

void LinkToZeroDevice(const std::filesystem::path& path) {
    std::filesystem::create_symlink("/dev/zero", path);
}

void MakeSparseFile(const std::filesystem::path& path, std::uintmax_t size) {
    // resize_file needs an existing file, so an empty one is made first.
    std::ofstream(path, std::ios::binary | std::ios::trunc).close();
    std::filesystem::resize_file(path, size);
}

}  // namespace varolis::testing
