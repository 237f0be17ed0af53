#pragma once
// LZW compressor of GIF image data: minimum code size 8, codes packed least significant bit
// first into length-prefixed sub-blocks, a zero-length sub-block at the end. Strings are found
// through an open-addressed hash table, so encoding takes constant memory.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class GifLzwEncoder {
public:
    // Starts the image data at the end of out; the encoder appends to it, so it never writes past
    // a buffer whatever the image.
    void Begin(std::vector<std::uint8_t>& out);
    // Adds one colour index (taken modulo 256).
    void Put(int index);
    // Ends the data; answers the number of bytes written since Begin.
    std::size_t End();

private:
    static constexpr int kClear = 256;
    static constexpr int kEndCode = 257;
    static constexpr int kHashSize = 8192;

    void Emit(int code);
    void EmitByte(std::uint8_t byte);
    void FlushSubBlock();
    void ClearHash() { hash_.fill(0); }

    std::vector<std::uint8_t>* out_ = nullptr;
    std::size_t start_ = 0;
    std::array<std::uint8_t, 254> subBlock_{};
    std::size_t subBlockCount_ = 0;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    int nextFree_ = 258;
    int width_ = 9;
    int limit_ = 512;
    int prefix_ = -1;
    std::array<std::uint32_t, kHashSize> hash_{};  // key << 12 | code; 0 is empty
};
