#pragma once
// The block-compressed file kind: an eight-byte signature, then blocks of a four-byte header
// (stored length and content length, 16-bit little-endian) and a zlib stream whose every
// byte is masked with a fixed byte. V5R_Filebuf writes and reads the kind; these are the
// block codings it uses.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace v5r::blockfile {

constexpr unsigned char kSignature[8] = {0x43, 0x07, 0xD0, 0x2B, 0x04, 0x08, 0x07, 0xC3};
constexpr std::size_t kSignatureLength = 8;
constexpr std::size_t kHeaderLength = 4;
// Bytes of a caller's content per block.
constexpr std::size_t kContentLimit = 4096;
// Largest stored (compressed) block and largest decoded block.
constexpr std::size_t kStoredLimit = 16384;

bool IsSignature(const char* bytes, std::int64_t length);

struct BlockHeader {
    std::uint16_t stored = 0;
    std::uint16_t content = 0;
};
BlockHeader ReadHeader(const char* bytes);

// Makes one stored block (header and masked zlib stream) of the bytes, which are the caller's
// content of contentLength bytes, line ends already expanded in text mode. False when the
// compressed bytes do not fit a block.
bool Encode(const char* bytes, std::size_t length, std::size_t contentLength,
            std::vector<char>& block);

// Unmasks the stored bytes in place and inflates them into out; the inflated length, or -1
// for a stream that is damaged or does not fit.
std::int64_t Decode(char* stored, std::size_t storedLength, char* out, std::size_t capacity);

}  // namespace v5r::blockfile
