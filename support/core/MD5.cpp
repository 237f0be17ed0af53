/*
 * Computes the MD5 digest of a buffer. Digest hands the data to Update, which counts its bits and
 * passes each full 64-byte block to Transform; Finish then sends the padding and the length
 * through the same Update and writes the result as bytes and as hex text. state_, count_ and
 * buffer_ carry the work between these steps, and Wipe gives them their starting values.
 */
#include "support/core/MD5.h"

#include <cstring>

namespace v5r {
namespace {

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// n must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined; kShift holds 4 to
// 23.
std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

MD5::MD5() { Wipe(); }

MD5::~MD5() { Wipe(); }

// Leaves digest_ and hex_ alone, so the result can still be read after Finish has called this.
void MD5::Wipe() {
    state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    count_ = {0, 0};
    buffer_.fill(0);
}

void MD5::Digest(const void* data, std::size_t length) {
    Update(static_cast<const std::uint8_t*>(data), length);
    Finish();
}

void MD5::Update(const std::uint8_t* data, std::size_t length) {
    // count_ is in bits: dropping three gives bytes, and the low six bits of that are the bytes
    // waiting in buffer_, 0 to 63. It must be read before count_ grows.
    std::size_t used = (count_[0] >> 3) & 0x3f;
    std::uint64_t bits = (static_cast<std::uint64_t>(count_[1]) << 32 | count_[0]) +
                         (static_cast<std::uint64_t>(length) << 3);
    count_[0] = static_cast<std::uint32_t>(bits);
    count_[1] = static_cast<std::uint32_t>(bits >> 32);

    std::size_t offset = 0;
    if (used + length >= 64) {
        std::size_t fill = 64 - used;
        std::memcpy(buffer_.data() + used, data, fill);
        Transform(buffer_.data());
        for (offset = fill; offset + 64 <= length; offset += 64) Transform(data + offset);
        used = 0;
    }
    std::memcpy(buffer_.data() + used, data + offset, length - offset);
}

void MD5::Finish() {
    // The length is saved before padding, because Update adds the padding to count_ as well.
    std::uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = static_cast<std::uint8_t>(count_[i / 4] >> (8 * (i % 4)));

    static constexpr std::uint8_t kPadding[64] = {0x80};
    std::size_t used = (count_[0] >> 3) & 0x3f;
    // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes: 3 waiting bytes take 53
    // more, while 60 take another 60 and spill into a second block.
    Update(kPadding, used < 56 ? 56 - used : 120 - used);
    Update(lengthBytes, 8);

    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        digest_[i] = static_cast<std::uint8_t>(state_[i / 4] >> (8 * (i % 4)));
        hex_[2 * i] = kHex[digest_[i] >> 4];
        hex_[2 * i + 1] = kHex[digest_[i] & 0xf];
    }
    hex_[32] = '\0';
    Wipe();
}

void MD5::Transform(const std::uint8_t block[64]) {
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        // Words are put together low byte first, so the result does not depend on the host's byte
        // order or on the block's alignment.
        m[i] = static_cast<std::uint32_t>(block[4 * i]) |
               static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
               static_cast<std::uint32_t>(block[4 * i + 2]) << 16 |
               static_cast<std::uint32_t>(block[4 * i + 3]) << 24;
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        // Every 16 rounds the mixing function changes, and so does the order in which the words
        // are read: round 17 takes word (5 * 17 + 1) % 16 = 6.
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        std::uint32_t next = b + RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

}  // namespace v5r

// HexDigest points into the local object; the returned string copies the text before that object
// is destroyed.
std::string CMD5Checksum::GetMD5(const void* data, std::uint32_t length) {
    v5r::MD5 md5;
    md5.Digest(data, length);
    return md5.HexDigest();
}
