#include "pdf/document/LZW_Filter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pdf/document/GifLzwEncoder.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace images = varolis::testing::images;

using images::Bytes;
using images::Quote;
using images::RunTool;

Bytes Decode(const Bytes& data, LZW_Filter::Layout layout, int earlyChange = 1,
             std::size_t limit = LZW_Filter::kDefaultOutputLimit) {
    LZW_Filter filter;
    filter.SetOutputLimit(limit);
    filter.Start(data.data(), data.size(), layout, earlyChange);
    Bytes out;
    for (int b; (b = filter.ReadByte()) >= 0;) out.push_back(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(filter.IsEnd());
    EXPECT_EQ(filter.Delivered(), out.size());
    return out;
}

Bytes Encode(const Bytes& input) {
    Bytes out;
    GifLzwEncoder encoder;
    encoder.Begin(out);
    for (std::uint8_t b : input) encoder.Put(b);
    EXPECT_EQ(encoder.End(), out.size());
    return out;
}

// GIF image data as the LZW decoder takes it: without the minimum-code-size byte.
Bytes AfterCodeSize(const Bytes& gifData) { return Bytes(gifData.begin() + 1, gifData.end()); }

Bytes RandomBytes(std::size_t count, int alphabet, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % alphabet);
    return bytes;
}

// The codes of GIF image data, in order, as the encoder wrote them.
std::vector<int> UnpackGifCodes(const Bytes& gifData) {
    Bytes joined;
    for (std::size_t at = 1; at < gifData.size() && gifData[at] != 0; at += gifData[at] + 1) {
        joined.insert(joined.end(), gifData.begin() + static_cast<std::ptrdiff_t>(at + 1),
                      gifData.begin() + static_cast<std::ptrdiff_t>(at + 1 + gifData[at]));
    }
    std::vector<int> codes;
    std::uint64_t bits = 0;
    int count = 0;
    int width = 9;
    int nextFree = 258;
    bool afterClear = true;
    std::size_t at = 0;
    for (;;) {
        while (count < width && at < joined.size()) {
            bits |= std::uint64_t{joined[at++]} << count;
            count += 8;
        }
        if (count < width) break;
        const int code = static_cast<int>(bits & ((1u << width) - 1));
        bits >>= width;
        count -= width;
        codes.push_back(code);
        if (code == 257) break;
        if (code == 256) {
            width = 9;
            nextFree = 258;
            afterClear = true;
            continue;
        }
        if (!afterClear && nextFree < 4096 && ++nextFree == (1 << width) && width < 12) ++width;
        afterClear = false;
    }
    return codes;
}

// The same codes laid out as an LZWDecode stream with /EarlyChange 0: most significant bit
// first, no sub-blocks, the width growing when the table reaches the limit.
Bytes PackPdfCodes(const std::vector<int>& codes) {
    Bytes out;
    std::uint64_t bits = 0;
    int count = 0;
    int width = 9;
    int nextFree = 258;
    bool afterClear = true;
    for (int code : codes) {
        bits = (bits << width) | static_cast<std::uint64_t>(code);
        count += width;
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(bits >> (count - 8)));
            count -= 8;
        }
        if (code == 256) {
            width = 9;
            nextFree = 258;
            afterClear = true;
            continue;
        }
        if (!afterClear && nextFree < 4096 && ++nextFree == (1 << width) && width < 12) ++width;
        afterClear = false;
    }
    if (count > 0) out.push_back(static_cast<std::uint8_t>(bits << (8 - count)));
    return out;
}

TEST(LZW_Filter, GifEncoderOutputDecodesToItsInput) {
    const Bytes inputs[] = {
        Bytes{42},
        Bytes(300, 7),
        Bytes{'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a'},
        RandomBytes(5000, 4, 1),
        RandomBytes(200000, 256, 2),  // fills the table many times over
        RandomBytes(300000, 16, 3),
    };
    for (const Bytes& input : inputs) {
        SCOPED_TRACE(input.size());
        EXPECT_EQ(Decode(AfterCodeSize(Encode(input)), LZW_Filter::Layout::Gif), input);
    }
}

TEST(LZW_Filter, EncoderWritesSubBlocksAndTheEndCode) {
    const Bytes gif = Encode(Bytes(300, 7));
    ASSERT_GE(gif.size(), 4u);
    EXPECT_EQ(gif[0], 8);
    EXPECT_EQ(gif.back(), 0);
    std::size_t at = 1;
    while (gif[at] != 0) {
        EXPECT_LE(gif[at], 254);
        at += gif[at] + 1;
        ASSERT_LT(at, gif.size());
    }
    EXPECT_EQ(at, gif.size() - 1);

    // Clear code, then runs of 7 each one longer than the last (1 + 2 + ... + 23 = 276, and
    // the 24 left over), then the end code.
    const std::vector<int> codes = UnpackGifCodes(gif);
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), 256);
    EXPECT_EQ(codes[1], 7);
    EXPECT_EQ(codes[2], 258);
    EXPECT_EQ(codes.back(), 257);
    EXPECT_EQ(codes.size(), 1u + 24 + 1);
}

TEST(LZW_Filter, CodeWidthGrowsTo12AndStaysUntilAClearCode) {
    const Bytes input = RandomBytes(20000, 256, 4);
    const std::vector<int> codes = UnpackGifCodes(Encode(input));
    // 9-bit codes until the table reaches 512, then 10, 11 and 12 bits: the code values tell.
    int largest = 0;
    std::size_t firstClearAfterStart = 0;
    for (std::size_t i = 1; i < codes.size(); ++i) {
        if (codes[i] == 256) {
            firstClearAfterStart = i;
            break;
        }
        largest = std::max(largest, codes[i]);
    }
    EXPECT_GT(firstClearAfterStart, 3000u);
    EXPECT_GT(largest, 2048);
    EXPECT_EQ(Decode(AfterCodeSize(Encode(input)), LZW_Filter::Layout::Gif), input);
}

TEST(LZW_Filter, DecodesPdfLayoutWithoutEarlyChange) {
    for (const Bytes& input : {RandomBytes(3000, 3, 5), RandomBytes(100000, 256, 6)}) {
        const Bytes pdf = PackPdfCodes(UnpackGifCodes(Encode(input)));
        EXPECT_EQ(Decode(pdf, LZW_Filter::Layout::Pdf, 0), input);
    }
}

TEST(LZW_Filter, CodeOfTheNextFreeEntryIsThePreviousStringAndItsFirstByte) {
    // Clear, 'a', 258 (not yet defined: "aa"), end -> "aaa".
    const std::vector<int> codes = {256, 'a', 258, 257};
    EXPECT_EQ(Decode(PackPdfCodes(codes), LZW_Filter::Layout::Pdf, 0), (Bytes{'a', 'a', 'a'}));
}

TEST(LZW_Filter, PdfStreamWithoutEndCodeEndsWithTheData) {
    const std::vector<int> codes = {256, 'x', 'y', 258, 'z'};
    EXPECT_EQ(Decode(PackPdfCodes(codes), LZW_Filter::Layout::Pdf),
              (Bytes{'x', 'y', 'x', 'y', 'z'}));
    EXPECT_TRUE(Decode(Bytes{}, LZW_Filter::Layout::Pdf).empty());
}

TEST(LZW_Filter, CodeWithoutTableEntryThrows) {
    // Right after a clear code only the roots are defined.
    const Bytes pdf = PackPdfCodes({256, 300, 257});
    LZW_Filter filter;
    filter.Start(pdf.data(), pdf.size());
    try {
        filter.ReadByte();
        ADD_FAILURE() << "no exception";
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "LZW_Filter::LZW_NextStack()-circular table entry BIG ERROR");
    }
}

TEST(LZW_Filter, GifDataThatStopsOnACodeBoundaryWithoutEndCodeThrows) {
    // Eight 9-bit codes fill exactly nine bytes, and no end code follows.
    const int codes[] = {256, 'A', 'B', 'C', 'D', 'E', 'F', 'G'};
    Bytes gif = {9};
    int bit = 0;
    gif.resize(1 + 9, 0);
    for (int code : codes) {
        for (int i = 0; i < 9; ++i, ++bit) {
            if (code >> i & 1) gif[1 + bit / 8] |= static_cast<std::uint8_t>(1 << (bit % 8));
        }
    }
    gif.push_back(0);

    LZW_Filter filter;
    filter.Start(gif.data(), gif.size(), LZW_Filter::Layout::Gif);
    Bytes out;
    try {
        for (int b; (b = filter.ReadByte()) >= 0;) out.push_back(static_cast<std::uint8_t>(b));
        ADD_FAILURE() << "no exception";
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "LZW_Filter::LZW_GetCode()-ran off the end of bit stream");
    }
    EXPECT_EQ(out, (Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G'}));
}

// GIF image data after its minimum-code-size byte: the codes, each of its width, packed least
// significant bit first into one sub-block, and the terminating empty sub-block.
Bytes PackGifCodes(const std::vector<std::pair<int, int>>& codes) {
    Bytes packed;
    int bit = 0;
    for (const auto& [code, width] : codes) {
        for (int i = 0; i < width; ++i, ++bit) {
            if (bit % 8 == 0) packed.push_back(0);
            if (code >> i & 1) packed.back() |= static_cast<std::uint8_t>(1 << (bit % 8));
        }
    }
    packed.insert(packed.begin(), static_cast<std::uint8_t>(packed.size()));
    packed.push_back(0);
    return packed;
}

Bytes DecodeGif(const Bytes& data, int minimumCodeSize) {
    LZW_Filter filter;
    filter.StartGif(data.data(), data.size(), minimumCodeSize);
    Bytes out;
    for (int b; (b = filter.ReadByte()) >= 0;) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// With a minimum code size of 2 the alphabet is 0 to 3, the clear code 4, the end code 5, the
// first entry 6, and codes start 3 bits wide, growing to 4 once entry 7 is made.
TEST(LZW_Filter, GifDataOfASmallCodeSizeHasItsOwnClearAndEndCodes) {
    const Bytes data = PackGifCodes({{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 4}});
    EXPECT_EQ(DecodeGif(data, 2), (Bytes{1, 2, 1, 2}));
    for (int size : {0, 1, 9, 12}) EXPECT_TRUE(DecodeGif(data, size).empty()) << size;
    // Eight colours: 3-bit literals in 4-bit codes, clear 8 and end 9.
    EXPECT_EQ(DecodeGif(PackGifCodes({{8, 4}, {7, 4}, {0, 4}, {10, 4}, {9, 4}}), 3),
              (Bytes{7, 0, 7, 0}));
}

TEST(LZW_Filter, GifCodeBeyondTheNextFreeEntryThrows) {
    // After the literal 1 the next free entry is 6; code 7 names none.
    const Bytes data = PackGifCodes({{4, 3}, {1, 3}, {7, 3}, {5, 3}});
    try {
        DecodeGif(data, 2);
        ADD_FAILURE() << "no exception";
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "LZW_Filter::ReadByte()-code beyond the table");
    }
}

TEST(LZW_Filter, StopsAtTheOutputLimit) {
    const Bytes input(100000, 1);
    EXPECT_EQ(Decode(AfterCodeSize(Encode(input)), LZW_Filter::Layout::Gif, 1, 777).size(), 777u);
}

class LzwToolFixture : public ::testing::Test {
protected:
    varolis::testing::ScratchDir dir_;
};

// TIFF strips compressed by libtiff use the LZWDecode layout with early change, so tiffcp is a
// real writer of that layout; its uncompressed copy is the expected output.
TEST_F(LzwToolFixture, DecodesTiffcpLzwStrips) {
    const struct {
        int width, height, channels;
    } pictures[] = {{300, 200, 3}, {17, 5, 1}, {640, 480, 1}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.width);
        const auto source = dir_ / "picture.pnm";
        images::WritePnm(source, images::DrawPicture(p.width, p.height, p.channels));
        const auto plain = dir_ / "plain.tif";
        const auto lzw = dir_ / "lzw.tif";
        const std::string rows = " -r " + std::to_string(p.height) + " ";
        ASSERT_TRUE(RunTool("ppm2tiff " + Quote(source) + " " + Quote(plain) +
                            " && tiffcp -c none" + rows + Quote(plain) + " " +
                            Quote(dir_ / "raw.tif") + " && tiffcp -c lzw" + rows + Quote(plain) +
                            " " + Quote(lzw)));
        const images::Tiff raw = images::ReadTiff(dir_ / "raw.tif");
        const images::Tiff packed = images::ReadTiff(lzw);
        ASSERT_EQ(packed.compression, 5);
        ASSERT_EQ(raw.data.size(), static_cast<std::size_t>(p.width) * p.height * p.channels);
        EXPECT_EQ(Decode(packed.data, LZW_Filter::Layout::Pdf, 1), raw.data);
    }
}

// djpeg writes GIF files with LZW image data; a grey picture keeps its samples as indexes of a
// grey colour table, so the decoded indexes equal djpeg's own PGM output.
TEST_F(LzwToolFixture, DecodesDjpegGifImageData) {
    const auto source = dir_ / "picture.pgm";
    images::WritePnm(source, images::DrawPicture(120, 90, 1));
    const auto jpeg = dir_ / "picture.jpg";
    const auto gifFile = dir_ / "picture.gif";
    const auto pgm = dir_ / "picture-out.pgm";
    ASSERT_TRUE(RunTool("cjpeg -outfile " + Quote(jpeg) + " " + Quote(source) +
                        " && djpeg -gif -outfile " + Quote(gifFile) + " " + Quote(jpeg) +
                        " && djpeg -pnm -outfile " + Quote(pgm) + " " + Quote(jpeg)));
    const Bytes gif = images::ReadFile(gifFile);
    const images::Pnm grey = images::ReadPnm(pgm);

    ASSERT_GT(gif.size(), 13u);
    std::size_t at = 13;
    std::vector<std::uint8_t> palette;
    if (gif[10] & 0x80) {
        const std::size_t entries = std::size_t{2} << (gif[10] & 7);
        palette.assign(gif.begin() + 13,
                       gif.begin() + static_cast<std::ptrdiff_t>(13 + 3 * entries));
        at += 3 * entries;
    }
    while (at < gif.size() && gif[at] == 0x21) {  // extensions
        at += 2;
        while (at < gif.size() && gif[at] != 0) at += gif[at] + 1;
        ++at;
    }
    ASSERT_LT(at + 10, gif.size());
    ASSERT_EQ(gif[at], 0x2C);
    ASSERT_EQ(gif[at + 9] & 0x80, 0);  // no local colour table
    at += 10;
    ASSERT_EQ(gif[at], 8);  // minimum code size
    const Bytes imageData(gif.begin() + static_cast<std::ptrdiff_t>(at + 1), gif.end());

    const Bytes indexes = Decode(imageData, LZW_Filter::Layout::Gif);
    ASSERT_EQ(indexes.size(), grey.samples.size());
    Bytes samples;
    for (std::uint8_t index : indexes) samples.push_back(palette.at(3u * index));
    EXPECT_EQ(samples, grey.samples);
}

}  // namespace
