#pragma once
// Unsigned 32-bit big-endian words, as the keyed data files and the index files store them.

#include <cstdint>
#include <string>

namespace v5r {

inline std::uint32_t BigEndianWord(const void* bytes) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) |
           std::uint32_t(b[3]);
}

inline void PutBigEndianWord(void* bytes, std::uint32_t value) {
    auto* b = static_cast<unsigned char*>(bytes);
    b[0] = static_cast<unsigned char>(value >> 24);
    b[1] = static_cast<unsigned char>(value >> 16);
    b[2] = static_cast<unsigned char>(value >> 8);
    b[3] = static_cast<unsigned char>(value);
}

inline std::string BigEndianBytes(std::uint32_t value) {
    std::string bytes(4, '\0');
    PutBigEndianWord(bytes.data(), value);
    return bytes;
}

}  // namespace v5r
