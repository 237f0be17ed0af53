#pragma once
// LZW decoder of LZWDecode streams and of GIF image data.
//
// Both layouts use a root alphabet of 2^n codes followed by the clear code 2^n and the end code
// 2^n + 1, with codes from n + 1 to 12 bits wide; n is 8 unless GIF data gives its own minimum
// code size (2 to 8):
// - Layout::Pdf, the layout of LZWDecode streams (and of TIFF strips): codes packed most
//   significant bit first with no framing; with early change (the default) the code width
//   grows one code before the table reaches the limit of the current width;
// - Layout::Gif, GIF image data after its minimum-code-size byte: length-prefixed sub-blocks
//   ending at a zero-length one, codes packed least significant bit first, the width growing
//   when the table reaches the limit.
//
// The code table belongs to the decoder object, so decoders on several threads do not meet.

#include <array>
#include <cstddef>
#include <cstdint>

class LZW_Filter {
public:
    enum class Layout { Gif, Pdf };

    static constexpr std::size_t kDefaultOutputLimit = std::size_t{256} << 20;

    LZW_Filter() = default;
    ~LZW_Filter() = default;
    LZW_Filter(const LZW_Filter&) = delete;
    LZW_Filter& operator=(const LZW_Filter&) = delete;

    // Sets the input and the initial code parameters. The data must stay alive while decoding.
    // earlyChange is the /EarlyChange value of an LZWDecode stream (0 or 1); GIF data ignores it.
    void Start(const std::uint8_t* data, std::size_t length, Layout layout = Layout::Pdf,
               int earlyChange = 1);
    // GIF image data after its minimum-code-size byte, with that code size; a size outside 2
    // to 8 leaves the decoder at its end at once.
    void StartGif(const std::uint8_t* data, std::size_t length, int minimumCodeSize);
    // The next decoded byte, or -1 at the end. Throws V5R_EXCEPTION on a damaged code table and,
    // in GIF data, on a code beyond the next free entry and when the codes run out without an
    // end code.
    int ReadByte();
    // True once ReadByte has answered -1.
    bool IsEnd() const { return end_; }

    std::size_t Delivered() const { return delivered_; }
    void SetOutputLimit(std::size_t limit) { outputLimit_ = limit; }

private:
    static constexpr int kTableSize = 4096;
    static constexpr std::uint16_t kNoPrefix = 0xFFFF;
    static constexpr int kStackRoom = 8191;

    int GetCode();
    int NextInputByte();
    void ResetTable();
    void PushString(int code);
    int Finish();
    int Pop();

    const std::uint8_t* data_ = nullptr;
    std::size_t length_ = 0;
    std::size_t pos_ = 0;
    Layout layout_ = Layout::Pdf;
    int earlyChange_ = 1;
    int rootBits_ = 8;
    int clearCode_ = 256;
    int endCode_ = 257;

    std::size_t subBlockLeft_ = 0;
    bool lastSubBlock_ = false;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    bool fresh_ = true;

    int width_ = 9;
    int nextFree_ = 258;
    int limit_ = 512;
    std::array<std::uint16_t, kTableSize> prefix_{};
    std::array<std::uint8_t, kTableSize> suffix_{};
    int firstByte_ = 0;
    int previous_ = -1;

    std::array<std::uint8_t, kStackRoom> stack_{};
    int stackSize_ = 0;

    bool end_ = true;
    std::size_t delivered_ = 0;
    std::size_t outputLimit_ = kDefaultOutputLimit;
};
