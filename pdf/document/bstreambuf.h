#pragma once
// A stream buffer over a block of memory.
//
// The lexer reads decoded content streams through it, and the content writer writes a
// page's content into it before the bytes become a stream's data. The growable kind owns
// its block and doubles it when full; the fixed kind works over the caller's memory and
// never grows. Read and write areas both span the whole block.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <streambuf>

class bstreambuf : public std::streambuf {
public:
    static constexpr std::int32_t kInitialCapacity = 0x40000;

    bstreambuf();
    bstreambuf(char* data, std::size_t length);
    bstreambuf(const bstreambuf&) = delete;
    bstreambuf& operator=(const bstreambuf&) = delete;
    ~bstreambuf() override;

    char* data() const { return buffer_; }
    std::int32_t capacity() const { return capacity_; }
    void Grow(std::int32_t newCapacity);

protected:
    int_type overflow(int_type c) override;
    int_type uflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

private:
    void SetAreas(std::ptrdiff_t readPosition, std::ptrdiff_t writePosition);

    std::int32_t capacity_ = 0;
    char* buffer_ = nullptr;
    bool owned_ = false;
};
