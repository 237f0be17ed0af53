#pragma once
// Where the bytes of a V5R_Filebuf come from and go to: a local file or a URL. The buffer
// reads, writes and positions its source only through these functions.

#include <cstddef>
#include <cstdint>

namespace v5r {

class StreamSource {
public:
    StreamSource() = default;
    virtual ~StreamSource() = default;
    StreamSource(const StreamSource&) = delete;
    StreamSource& operator=(const StreamSource&) = delete;

    virtual bool IsOpen() const = 0;
    // Reads up to length bytes at Offset(): the number read, 0 at the end of the source, -1
    // when nothing could be read.
    virtual std::int64_t Read(char* to, std::size_t length) = 0;
    // Writes every byte at Offset(); false on a short write.
    virtual bool Write(const char* from, std::size_t length) = 0;
    virtual bool Position(std::int64_t offset) = 0;
    // The size of the source; -1 when unknown.
    virtual std::int64_t End() = 0;
    // False when closing lost written bytes.
    virtual bool Close() = 0;

    // The offset the next read or write happens at.
    std::int64_t Offset() const { return offset_; }
    // True once a read failed, as opposed to reaching the end of the source.
    bool ReadFailed() const { return readFailed_; }
    void ClearReadFailed() { readFailed_ = false; }

protected:
    std::int64_t offset_ = 0;
    bool readFailed_ = false;
};

}  // namespace v5r
