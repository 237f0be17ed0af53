/*
 * Turns content into masked zlib blocks and back, one block per call, with no state kept between
 * calls. Encode leaves the header unmasked, so ReadHeader can tell how many stored bytes follow
 * before Decode unmasks and inflates them.
 */
#include "support/streams/BlockCompressed.h"

#include <zlib.h>

#include <cstring>

namespace v5r::blockfile {

namespace {
// The mask of every stored byte; writer and reader share it.
constexpr unsigned char kMask = 0xA7;

// XOR with a fixed byte undoes itself, so one function serves both directions: 0x78 is stored as
// 0xDF and comes back as 0x78.
void Mask(char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(bytes[i] ^ kMask);
}
}  // namespace

bool IsSignature(const char* bytes, std::int64_t length) {
    return length == kSignatureLength && std::memcmp(bytes, kSignature, kSignatureLength) == 0;
}

BlockHeader ReadHeader(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return {static_cast<std::uint16_t>(b[0] | (b[1] << 8)),
            static_cast<std::uint16_t>(b[2] | (b[3] << 8))};
}

bool Encode(const char* bytes, std::size_t length, std::size_t contentLength,
            std::vector<char>& block) {
    block.resize(kHeaderLength + kStoredLimit);
    // On entry this is the room compress may fill, on return the length it used; the limit of
    // 16384 also keeps it within the 16-bit header field.
    uLongf stored = kStoredLimit;
    if (contentLength > kContentLimit ||
        compress(reinterpret_cast<Bytef*>(block.data() + kHeaderLength), &stored,
                 reinterpret_cast<const Bytef*>(bytes), static_cast<uLong>(length)) != Z_OK) {
        return false;
    }
    block.resize(kHeaderLength + stored);
    block[0] = static_cast<char>(stored & 0xFF);
    block[1] = static_cast<char>(stored >> 8);
    block[2] = static_cast<char>(contentLength & 0xFF);
    block[3] = static_cast<char>(contentLength >> 8);
    Mask(block.data() + kHeaderLength, stored);
    return true;
}

std::int64_t Decode(char* stored, std::size_t storedLength, char* out, std::size_t capacity) {
    if (storedLength > kStoredLimit) return -1;
    // The caller's buffer stays unmasked even when inflating fails, so decoding the same buffer
    // twice would mask it again.
    Mask(stored, storedLength);
    uLongf inflated = static_cast<uLongf>(capacity);
    if (uncompress(reinterpret_cast<Bytef*>(out), &inflated, reinterpret_cast<const Bytef*>(stored),
                   static_cast<uLong>(storedLength)) != Z_OK) {
        return -1;
    }
    return static_cast<std::int64_t>(inflated);
}

}  // namespace v5r::blockfile
