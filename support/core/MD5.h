#pragma once
// MD5 message digests (RFC 1321).
//
// v5r::MD5 names download-cache files, computes the machine hash and names per-book
// preference sections; CMD5Checksum serves the web-edition export. Both give the standard
// digest as 32 lower-case hexadecimal digits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace v5r {

class MD5 {
public:
    MD5();
    ~MD5();

    // Hashes the buffer and finishes the digest. One object computes one digest.
    void Digest(const void* data, std::size_t length);
    // The digest as 32 lower-case hexadecimal digits, owned by the object.
    const char* HexDigest() const { return hex_.data(); }
    const std::array<std::uint8_t, 16>& Bytes() const { return digest_; }

private:
    void Update(const std::uint8_t* data, std::size_t length);
    void Finish();
    void Transform(const std::uint8_t block[64]);
    void Wipe();

    std::array<std::uint8_t, 16> digest_{};
    std::array<std::uint32_t, 4> state_{};
    std::array<std::uint32_t, 2> count_{};  // message length in bits, low word first
    std::array<std::uint8_t, 64> buffer_{};
    std::array<char, 33> hex_{};
};

}  // namespace v5r

class CMD5Checksum {
public:
    virtual ~CMD5Checksum() = default;

    // The digest of a buffer as 32 lower-case hexadecimal digits.
    static std::string GetMD5(const void* data, std::uint32_t length);
};
