/*
 * Turns a bit stream into packed rows on demand. GetByte hands out row_ byte by byte and calls
 * DecodeRow when it is used up; DecodeRow fills coding_ with the colour changes of one row, packs
 * them and keeps them as the reference for the next row. FinishRow then consumes whatever
 * separates two rows and settles how the next one is coded, so it must run after each row and
 * before another is read. Start sets up this state and has to be called first. The code tables are
 * expanded once into direct lookups that the row decoders share.
 */
#include "pdf/document/CCITTFaxDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// One code word, written as the characters '0' and '1' so that its leading zeros, which count
// towards its length, are kept.
struct Code {
    int value;
    const char* bits;
};

// T.4 modified Huffman codes: white runs, black runs, and the make-up codes from 1792 to 2560
// that both colours share.
constexpr Code kWhiteCodes[] = {
    {0, "00110101"},     {1, "000111"},       {2, "0111"},         {3, "1000"},
    {4, "1011"},         {5, "1100"},         {6, "1110"},         {7, "1111"},
    {8, "10011"},        {9, "10100"},        {10, "00111"},       {11, "01000"},
    {12, "001000"},      {13, "000011"},      {14, "110100"},      {15, "110101"},
    {16, "101010"},      {17, "101011"},      {18, "0100111"},     {19, "0001100"},
    {20, "0001000"},     {21, "0010111"},     {22, "0000011"},     {23, "0000100"},
    {24, "0101000"},     {25, "0101011"},     {26, "0010011"},     {27, "0100100"},
    {28, "0011000"},     {29, "00000010"},    {30, "00000011"},    {31, "00011010"},
    {32, "00011011"},    {33, "00010010"},    {34, "00010011"},    {35, "00010100"},
    {36, "00010101"},    {37, "00010110"},    {38, "00010111"},    {39, "00101000"},
    {40, "00101001"},    {41, "00101010"},    {42, "00101011"},    {43, "00101100"},
    {44, "00101101"},    {45, "00000100"},    {46, "00000101"},    {47, "00001010"},
    {48, "00001011"},    {49, "01010010"},    {50, "01010011"},    {51, "01010100"},
    {52, "01010101"},    {53, "00100100"},    {54, "00100101"},    {55, "01011000"},
    {56, "01011001"},    {57, "01011010"},    {58, "01011011"},    {59, "01001010"},
    {60, "01001011"},    {61, "00110010"},    {62, "00110011"},    {63, "00110100"},
    {64, "11011"},       {128, "10010"},      {192, "010111"},     {256, "0110111"},
    {320, "00110110"},   {384, "00110111"},   {448, "01100100"},   {512, "01100101"},
    {576, "01101000"},   {640, "01100111"},   {704, "011001100"},  {768, "011001101"},
    {832, "011010010"},  {896, "011010011"},  {960, "011010100"},  {1024, "011010101"},
    {1088, "011010110"}, {1152, "011010111"}, {1216, "011011000"}, {1280, "011011001"},
    {1344, "011011010"}, {1408, "011011011"}, {1472, "010011000"}, {1536, "010011001"},
    {1600, "010011010"}, {1664, "011000"},    {1728, "010011011"},
};

// The longest words here have 13 bits, which is what sets kRunBits.
constexpr Code kBlackCodes[] = {
    {0, "0000110111"},
    {1, "010"},
    {2, "11"},
    {3, "10"},
    {4, "011"},
    {5, "0011"},
    {6, "0010"},
    {7, "00011"},
    {8, "000101"},
    {9, "000100"},
    {10, "0000100"},
    {11, "0000101"},
    {12, "0000111"},
    {13, "00000100"},
    {14, "00000111"},
    {15, "000011000"},
    {16, "0000010111"},
    {17, "0000011000"},
    {18, "0000001000"},
    {19, "00001100111"},
    {20, "00001101000"},
    {21, "00001101100"},
    {22, "00000110111"},
    {23, "00000101000"},
    {24, "00000010111"},
    {25, "00000011000"},
    {26, "000011001010"},
    {27, "000011001011"},
    {28, "000011001100"},
    {29, "000011001101"},
    {30, "000001101000"},
    {31, "000001101001"},
    {32, "000001101010"},
    {33, "000001101011"},
    {34, "000011010010"},
    {35, "000011010011"},
    {36, "000011010100"},
    {37, "000011010101"},
    {38, "000011010110"},
    {39, "000011010111"},
    {40, "000001101100"},
    {41, "000001101101"},
    {42, "000011011010"},
    {43, "000011011011"},
    {44, "000001010100"},
    {45, "000001010101"},
    {46, "000001010110"},
    {47, "000001010111"},
    {48, "000001100100"},
    {49, "000001100101"},
    {50, "000001010010"},
    {51, "000001010011"},
    {52, "000000100100"},
    {53, "000000110111"},
    {54, "000000111000"},
    {55, "000000100111"},
    {56, "000000101000"},
    {57, "000001011000"},
    {58, "000001011001"},
    {59, "000000101011"},
    {60, "000000101100"},
    {61, "000001011010"},
    {62, "000001100110"},
    {63, "000001100111"},
    {64, "0000001111"},
    {128, "000011001000"},
    {192, "000011001001"},
    {256, "000001011011"},
    {320, "000000110011"},
    {384, "000000110100"},
    {448, "000000110101"},
    {512, "0000001101100"},
    {576, "0000001101101"},
    {640, "0000001001010"},
    {704, "0000001001011"},
    {768, "0000001001100"},
    {832, "0000001001101"},
    {896, "0000001110010"},
    {960, "0000001110011"},
    {1024, "0000001110100"},
    {1088, "0000001110101"},
    {1152, "0000001110110"},
    {1216, "0000001110111"},
    {1280, "0000001010010"},
    {1344, "0000001010011"},
    {1408, "0000001010100"},
    {1472, "0000001010101"},
    {1536, "0000001011010"},
    {1600, "0000001011011"},
    {1664, "0000001100100"},
    {1728, "0000001100101"},
};

// Tables adds these to both colours, so a white or black run may begin with any of them.
constexpr Code kExtendedMakeUpCodes[] = {
    {1792, "00000001000"},  {1856, "00000001100"},  {1920, "00000001101"},  {1984, "000000010010"},
    {2048, "000000010011"}, {2112, "000000010100"}, {2176, "000000010101"}, {2240, "000000010110"},
    {2304, "000000010111"}, {2368, "000000011100"}, {2432, "000000011101"}, {2496, "000000011110"},
    {2560, "000000011111"},
};

// The order matters: DecodeTwoDimensional uses the value as an index into kOffsets, so the
// vertical modes must keep their places there.
enum Mode { kPass, kHorizontal, kV0, kVR1, kVR2, kVR3, kVL1, kVL2, kVL3 };

// Bit patterns that are not listed keep length 0 in the lookup and end the image, as do the
// extension codes of T.4 and T.6.
constexpr Code kModeCodes[] = {
    {kPass, "0001"},   {kHorizontal, "001"}, {kV0, "1"},       {kVR1, "011"},     {kVR2, "000011"},
    {kVR3, "0000011"}, {kVL1, "010"},        {kVL2, "000010"}, {kVL3, "0000010"},
};

// What a lookup finds: the decoded value and how many of the peeked bits belong to it. The largest
// value, 2560, fits in 16 bits.
struct Entry {
    std::int16_t value = 0;
    std::uint8_t length = 0;  // 0: no code starts with these bits
};

// Lookup of a code by the next Bits bits of the data.
template <int Bits>
struct CodeTable {
    std::array<Entry, 1 << Bits> entries{};

    // Enters a code under every index that begins with its bits, so one lookup finds it whatever
    // follows. With 13 bits, "0111" gives prefix 7 and first 7 << 9 = 3584, and fills the 512
    // entries from 3584 to 4095. The code must not be longer than Bits, or the shift would be
    // negative.
    void Add(const Code& code) {
        const int length = static_cast<int>(std::strlen(code.bits));
        int prefix = 0;
        for (int i = 0; i < length; ++i) prefix = prefix << 1 | (code.bits[i] - '0');
        const int first = prefix << (Bits - length);
        // No code is the beginning of another, so the ranges of different codes do not overlap and
        // the order of adding is free.
        for (int i = 0; i < 1 << (Bits - length); ++i) {
            entries[first + i] = {static_cast<std::int16_t>(code.value),
                                  static_cast<std::uint8_t>(length)};
        }
    }
};

// These are the lengths of the longest run code and the longest mode code. A longer code added to
// a table needs a larger value here, and PeekBits limits how large it may become.
constexpr int kRunBits = 13;
constexpr int kModeBits = 7;

struct Tables {
    CodeTable<kRunBits> white;
    CodeTable<kRunBits> black;
    CodeTable<kModeBits> modes;

    Tables() {
        for (const Code& c : kWhiteCodes) white.Add(c);
        for (const Code& c : kBlackCodes) black.Add(c);
        for (const Code& c : kExtendedMakeUpCodes) {
            white.Add(c);
            black.Add(c);
        }
        for (const Code& c : kModeCodes) modes.Add(c);
    }
};

// The tables are built at the first call and are constant afterwards; the language makes that
// initialisation happen once even with several threads.
const Tables& CodeTables() {
    static const Tables tables;
    return tables;
}

// A run longer than any row only needs to stay longer than any row.
constexpr int kRunCap = 1 << 20;

}  // namespace

void CCITTFaxDecoder::Start(const std::uint8_t* data, std::size_t length, int k, bool endOfLine,
                            bool encodedByteAlign, int columns, int rows, bool endOfBlock,
                            bool blackIs1) {
    (void)endOfLine;  // end-of-line codes are accepted whether announced or not
    // Only the pointer is kept, and a null pointer counts as data of no bits.
    data_ = data;
    bitPos_ = 0;
    bitEnd_ = data ? length * 8 : 0;
    k_ = k;
    byteAlign_ = encodedByteAlign;
    columns_ = columns;
    rows_ = std::max(rows, 0);
    endOfBlock_ = endOfBlock;
    blackIs1_ = blackIs1;
    // The row before the first is taken as all white: it has no changes, only the three sentinels
    // at the width.
    reference_.assign(3, columns);
    coding_.clear();
    // With K below 0 this stays true for the whole image and with K = 0 it stays false; only
    // ReadTag changes it, and only for K above 0.
    nextTwoDimensional_ = k < 0;
    row_.clear();
    rowPos_ = 0;
    rowsDecoded_ = 0;
    imageEnded_ = false;
    delivered_ = 0;
    done_ = columns < 1 || columns > kMaxColumns;
    if (done_) return;
    row_.resize((static_cast<std::size_t>(columns) + 7) / 8);
    // A position at the end marks the row as used up, so the first GetByte decodes one.
    rowPos_ = row_.size();
    coding_.reserve(static_cast<std::size_t>(columns) + 3);
    reference_.reserve(static_cast<std::size_t>(columns) + 6);
    // Fax files and TIFF strips begin with an end-of-line code (with a tag bit in mixed coding).
    if (TryEndOfLine() && k_ > 0) ReadTag();
}

// Once done_ is set each further call answers -1 until Start is called again. The output limit is
// tested before a row is decoded, so no work is done for bytes that would not be delivered.
int CCITTFaxDecoder::GetByte() {
    if (done_) return -1;
    if (delivered_ >= outputLimit_) {
        done_ = true;
        return -1;
    }
    if (rowPos_ >= row_.size()) {
        // imageEnded_ is looked at only when the current row has been handed out, so the last row
        // still comes out whole.
        if (imageEnded_ || !DecodeRow()) {
            done_ = true;
            return -1;
        }
        rowPos_ = 0;
    }
    ++delivered_;
    return row_[rowPos_++];
}

// Reads without moving. The window has 24 bits and up to 7 of them are already used, so count may
// be at most 17. At bit offset 5 a count of 13 gives a shift of 24 - 5 - 13 = 6. Bytes past the
// end read as 0, so callers compare the length of a found code with BitsLeft before they accept
// it.
std::uint32_t CCITTFaxDecoder::PeekBits(int count) const {
    const std::size_t byte = bitPos_ >> 3;
    const std::size_t length = bitEnd_ >> 3;
    std::uint32_t window = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        window = window << 8 | (byte + i < length ? data_[byte + i] : 0u);
    }
    const int shift = 24 - static_cast<int>(bitPos_ & 7) - count;
    return (window >> shift) & ((1u << count) - 1);
}

// Skips any 0 bits and the 1 that ends them if together they form an end-of-line code. On failure
// bitPos_ is unchanged, so the same bits can still be read as the start of a row.
bool CCITTFaxDecoder::TryEndOfLine() {
    std::size_t pos = bitPos_;
    while (pos < bitEnd_ && ((data_[pos >> 3] >> (7 - (pos & 7))) & 1) == 0) ++pos;
    // Eleven 0 bits and a 1; more 0 bits before them are fill.
    if (pos - bitPos_ < 11 || pos >= bitEnd_) return false;
    // Byte-aligned T.4 data puts its fill so that the code ends on a byte; there the fill
    // before a row without one could run into the leading 0 bits of the row's first code.
    if (byteAlign_ && k_ >= 0 && ((pos + 1) & 7) != 0) return false;
    bitPos_ = pos + 1;
    return true;
}

// The bit after an end-of-line code in mixed coding: 1 announces a one-dimensional row, 0 a
// two-dimensional one. At the end of the data the old choice stays, which does no harm because
// DecodeRow then stops.
void CCITTFaxDecoder::ReadTag() {
    if (BitsLeft() == 0) return;
    nextTwoDimensional_ = PeekBits(1) == 0;
    Skip(1);
}

bool CCITTFaxDecoder::DecodeRow() {
    if (rows_ > 0 && rowsDecoded_ >= rows_) return false;
    if (BitsLeft() == 0) return false;
    coding_.clear();
    // A row that fails part way is not packed and does not become the reference, so nothing of it
    // is delivered.
    const bool decoded = nextTwoDimensional_ ? DecodeTwoDimensional() : DecodeOneDimensional();
    if (!decoded) return false;
    // Packing has to come before the swap, which moves the changes out of coding_ and leaves the
    // old reference there for the next clear().
    PackRow();
    reference_.swap(coding_);
    // Three sentinels are needed: the search for b1 may have to pass the first one to reach the
    // right parity, and b2 is read one place after b1.
    reference_.insert(reference_.end(), 3, columns_);
    ++rowsDecoded_;
    FinishRow();
    return true;
}

// Bounds the list, because runs of length 0 add changes without advancing in the row and damaged
// data could repeat them. The list can reach columns_ + 2 entries; a further change makes the row
// fail.
bool CCITTFaxDecoder::AddChange(int position) {
    // A row has at most one changing element per pixel, and one at 0 when it starts black.
    if (coding_.size() > static_cast<std::size_t>(columns_) + 1) return false;
    coding_.push_back(position);
    return true;
}

// Adds up make-up codes until a terminating code, one below 64, closes the run. A white run of 200
// comes as 192 ("010111") and 8 ("10011"); a run of exactly 64 still needs the code for 0 after
// it.
bool CCITTFaxDecoder::ReadRun(bool white, int& run) {
    const Tables& tables = CodeTables();
    run = 0;
    for (;;) {
        const Entry& e = (white ? tables.white : tables.black).entries[PeekBits(kRunBits)];
        // The zeros supplied past the end could complete a code, so one longer than the bits left
        // is refused.
        if (e.length == 0 || e.length > BitsLeft()) return false;
        Skip(e.length);
        // The cap keeps the sum far from int overflow however many make-up codes follow one
        // another.
        run = std::min(run + e.value, kRunCap);
        if (e.value < 64) return true;
    }
}

// Runs alternate, white first, so a row that starts black begins with a white run of 0 and a
// change at 0. In a row of 8 pixels, runs of 3 white and 5 black give the changes 3 and 8.
bool CCITTFaxDecoder::DecodeOneDimensional() {
    int a0 = 0;
    bool white = true;
    while (a0 < columns_) {
        int run = 0;
        if (!ReadRun(white, run)) return false;
        // A run that overshoots the row is cut at the width, which also ends the loop.
        a0 = std::min(a0 + run, columns_);
        if (!AddChange(a0)) return false;
        white = !white;
    }
    return true;
}

bool CCITTFaxDecoder::DecodeTwoDimensional() {
    const Tables& tables = CodeTables();
    // The row starts at an imaginary white pixel before the first one, so a reference change at 0
    // still counts as lying to the right of a0.
    int a0 = -1;
    bool white = true;
    // The index is kept between modes to avoid searching from the start; it steps back first
    // because a left vertical mode can leave a0 before changes already passed.
    std::size_t i = 0;
    while (a0 < columns_) {
        // b1: the first changing element of the reference line right of a0 whose colour change
        // is the opposite of a0's colour (even elements start black runs, odd ones white runs).
        // The three sentinels at the row width end the search inside the list.
        while (i > 0 && reference_[i - 1] > a0) --i;
        while (reference_[i] <= a0 || (i & 1) != (white ? 0u : 1u)) ++i;
        const int b1 = reference_[i];
        const int b2 = reference_[i + 1];

        const Entry& mode = tables.modes.entries[PeekBits(kModeBits)];
        if (mode.length == 0 || mode.length > BitsLeft()) return false;
        Skip(mode.length);
        // Run lengths count from pixel 0, not from the imaginary position -1.
        const int start = std::max(a0, 0);
        switch (mode.value) {
            case kPass:
                // The current run goes on below both reference changes, so no change is recorded
                // and the colour stays.
                a0 = b2;
                break;
            case kHorizontal: {
                int first = 0;
                int second = 0;
                // Two runs are read, the current colour and then the other, so the colour after
                // them is the same as before.
                if (!ReadRun(white, first) || !ReadRun(!white, second)) return false;
                const int a1 = std::min(start + first, columns_);
                const int a2 = std::min(a1 + second, columns_);
                if (!AddChange(a1) || !AddChange(a2)) return false;
                a0 = a2;
                break;
            }
            default: {
                static constexpr int kOffsets[] = {0, 0, 0, 1, 2, 3, -1, -2, -3};
                // The change lies up to 3 pixels from b1: with b1 at 10, kVL2 gives 8. The clamp
                // keeps positions from going backwards or past the width, as PackRow needs.
                const int a1 = std::clamp(b1 + kOffsets[mode.value], start, columns_);
                if (!AddChange(a1)) return false;
                a0 = a1;
                white = !white;
                break;
            }
        }
    }
    return true;
}

void CCITTFaxDecoder::PackRow() {
    // The row starts out black, so only white runs have to be painted.
    std::fill(row_.begin(), row_.end(), 0);
    // Sets single bits up to a byte boundary, then whole bytes, then the remaining bits. From 3 to
    // 20 this gives 0x1F, 0xFF and 0xF0.
    auto paintWhite = [&](int from, int to) {
        while (from < to && (from & 7) != 0) {
            row_[from >> 3] |= static_cast<std::uint8_t>(0x80 >> (from & 7));
            ++from;
        }
        while (to - from >= 8) {
            row_[from >> 3] = 0xFF;
            from += 8;
        }
        for (; from < to; ++from) row_[from >> 3] |= static_cast<std::uint8_t>(0x80 >> (from & 7));
    };
    int position = 0;
    bool white = true;
    for (int change : coding_) {
        if (white) paintWhite(position, change);
        position = change;
        white = !white;
    }
    // A row that ends in pass mode has no change at the width, so its last white run is painted
    // here. After a change at the width the range is empty.
    if (white) paintWhite(position, columns_);
    if (blackIs1_) {
        for (std::uint8_t& b : row_) b = static_cast<std::uint8_t>(~b);
    }
}

void CCITTFaxDecoder::FinishRow() {
    // With a known height nothing after the last row is read, so missing or damaged end codes do
    // not matter.
    if (rows_ > 0 && rowsDecoded_ >= rows_) {
        imageEnded_ = true;
        return;
    }
    // In T.6 data the padding is skipped before looking for an end code. For the other codings the
    // search comes first, since the padding may be the fill of an end-of-line code, and alignment
    // follows only if none was found.
    if (k_ < 0 && byteAlign_) AlignToByte();
    const bool endOfLine = TryEndOfLine();
    if (!endOfLine && byteAlign_ && k_ >= 0) AlignToByte();
    // In mixed coding the tag stands between two end-of-line codes, so it must be read before the
    // second is looked for.
    if (k_ > 0) ReadTag();
    // Two end-of-line codes in a row: end of block (T.6) or return to control (T.4).
    if (endOfLine && endOfBlock_ && TryEndOfLine()) imageEnded_ = true;
}
