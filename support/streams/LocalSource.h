#pragma once
// A local file as the source of a V5R_Filebuf: one descriptor, read at an offset (pread) and
// written in place.

#include <string>

#include "support/streams/StreamSource.h"

namespace v5r {

class LocalSource : public StreamSource {
public:
    LocalSource() = default;
    ~LocalSource() override;

    // Opens the path with the open(2) flags (close-on-exec added) without waiting on a named
    // pipe; false for a failure, a folder, or anything but a regular file opened for reading.
    bool Open(const std::string& path, int flags);
    // Takes over an open descriptor, positioned at its start.
    void Adopt(int fd);
    int Descriptor() const { return fd_; }

    bool IsOpen() const override { return fd_ >= 0; }
    std::int64_t Read(char* to, std::size_t length) override;
    bool Write(const char* from, std::size_t length) override;
    bool Position(std::int64_t offset) override;
    std::int64_t End() override;
    bool Close() override;

private:
    int fd_ = -1;
    // Where the descriptor's own file position stands (reads use pread and leave it); -1 for
    // a descriptor that cannot be positioned, which is then read and written where it stands.
    std::int64_t descriptorAt_ = -1;
};

}  // namespace v5r
