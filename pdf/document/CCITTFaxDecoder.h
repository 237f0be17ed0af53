#pragma once
// Decoder of CCITT fax data (CCITTFaxDecode streams): ITU-T T.4 one-dimensional (K = 0) and
// mixed one- and two-dimensional coding (K > 0), and T.6 two-dimensional coding (K < 0).
//
// Rows are worked as lists of changing elements and packed straight into bytes, 8 pixels a
// byte from the most significant bit, white as 1 and black as 0 (inverted with BlackIs1); bits
// past Columns in a row's last byte are 0 before inversion.
//
// The decoder throws nothing: an unknown code or the end of the data ends the image, and every
// row decoded whole before that is delivered, the last one included. End-of-line codes are
// accepted before any row, with fill bits before them.

#include <cstddef>
#include <cstdint>
#include <vector>

class CCITTFaxDecoder {
public:
    // Widest row accepted; changing elements are 16-bit positions.
    static constexpr int kMaxColumns = 65535 - 3;
    static constexpr std::size_t kDefaultOutputLimit = std::size_t{256} << 20;

    CCITTFaxDecoder() = default;
    CCITTFaxDecoder(const CCITTFaxDecoder&) = delete;
    CCITTFaxDecoder& operator=(const CCITTFaxDecoder&) = delete;

    // The data must stay alive while decoding. Columns outside 1 to kMaxColumns deliver nothing;
    // Rows of 0 or less leave the height to the data (end of block or end of data).
    void Start(const std::uint8_t* data, std::size_t length, int k, bool endOfLine,
               bool encodedByteAlign, int columns, int rows, bool endOfBlock, bool blackIs1);
    // The next output byte (8 pixels), or -1 at the end.
    int GetByte();
    // True once GetByte has answered -1.
    bool IsEnd() const { return done_; }

    std::size_t Delivered() const { return delivered_; }
    void SetOutputLimit(std::size_t limit) { outputLimit_ = limit; }

private:
    std::uint32_t PeekBits(int count) const;
    std::size_t BitsLeft() const { return bitEnd_ - bitPos_; }
    void Skip(int count) { bitPos_ += static_cast<std::size_t>(count); }
    void AlignToByte() { bitPos_ = (bitPos_ + 7) & ~std::size_t{7}; }
    bool TryEndOfLine();
    void ReadTag();

    bool DecodeRow();
    bool DecodeOneDimensional();
    bool DecodeTwoDimensional();
    bool ReadRun(bool white, int& run);
    bool AddChange(int position);
    void PackRow();
    void FinishRow();

    const std::uint8_t* data_ = nullptr;
    std::size_t bitPos_ = 0;
    std::size_t bitEnd_ = 0;

    int k_ = 0;
    bool byteAlign_ = false;
    int columns_ = 0;
    int rows_ = 0;
    bool endOfBlock_ = true;
    bool blackIs1_ = false;

    std::vector<int> reference_;  // changing elements of the previous row, then sentinels
    std::vector<int> coding_;     // changing elements of the row being decoded
    bool nextTwoDimensional_ = false;

    std::vector<std::uint8_t> row_;
    std::size_t rowPos_ = 0;
    int rowsDecoded_ = 0;
    bool imageEnded_ = false;
    bool done_ = true;
    std::size_t delivered_ = 0;
    std::size_t outputLimit_ = kDefaultOutputLimit;
};
