#pragma once
// The transform of the enciphered file kind.
//
// An enciphered file starts with an eight-byte header: "_KV_", a zero byte, an unused byte
// and a 16-bit little-endian version word. Every stored byte after the header is the payload
// byte combined with a key stream; the key stream depends on the key setting
// (v5r::GetCipherKey), the version word and the byte's payload offset only, so the transform
// keeps lengths and offsets, runs the same way in both directions and allows seeking.

#include <array>
#include <cstddef>
#include <cstdint>

namespace v5r {

class KvCipher {
public:
    static constexpr std::size_t kHeaderLength = 8;
    // The version word written into new files.
    static constexpr std::uint16_t kWriteVersion = 2;

    // Examines the first bytes of a file: true for an enciphered header of at least eight
    // bytes, which also selects the transform of its version word. A file beginning with
    // "%PDF" is marked as a PDF file (and is not enciphered).
    bool Recognize(const char* bytes, std::size_t length);

    // Selects the transform of a version word with the current key setting and writes the
    // matching header into out.
    void MakeHeader(std::uint16_t version, char out[kHeaderLength]);

    bool IsPdf() const { return pdf_; }
    std::uint16_t Version() const { return version_; }

    // Enciphers or deciphers bytes in place; payloadOffset is the offset of data[0] after the
    // header.
    void Apply(char* data, std::size_t length, std::int64_t payloadOffset);

private:
    void SelectVersion(std::uint16_t version);
    void LoadBlock(std::int64_t block);

    std::uint16_t version_ = 0;
    bool pdf_ = false;
    std::array<std::uint8_t, 16> seed_{};
    std::int64_t block_ = -1;  // key-stream block held in stream_, -1 for none
    std::array<std::uint8_t, 16> stream_{};
};

}  // namespace v5r
