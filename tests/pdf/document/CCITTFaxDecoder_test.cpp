#include "pdf/document/CCITTFaxDecoder.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/testing/ImageFixtures.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace images = varolis::testing::images;

using images::Bytes;
using images::Quote;
using images::RunTool;

struct Parameters {
    int k = 0;
    bool encodedByteAlign = false;
    int columns = 1728;
    int rows = 0;
    bool endOfBlock = true;
    bool blackIs1 = false;
};

Bytes Decode(const Bytes& data, const Parameters& p,
             std::size_t limit = CCITTFaxDecoder::kDefaultOutputLimit) {
    CCITTFaxDecoder decoder;
    decoder.SetOutputLimit(limit);
    decoder.Start(data.data(), data.size(), p.k, false, p.encodedByteAlign, p.columns, p.rows,
                  p.endOfBlock, p.blackIs1);
    Bytes out;
    for (int b; (b = decoder.GetByte()) >= 0;) {
        EXPECT_FALSE(decoder.IsEnd());
        out.push_back(static_cast<std::uint8_t>(b));
    }
    EXPECT_TRUE(decoder.IsEnd());
    return out;
}

// Clears the bits past the row width in each row's last byte.
Bytes WithoutPadding(Bytes rows, int width) {
    const std::size_t rowBytes = (width + 7) / 8;
    const int used = width % 8;
    if (used == 0) return rows;
    for (std::size_t at = rowBytes - 1; at < rows.size(); at += rowBytes) {
        rows[at] &= static_cast<std::uint8_t>(0xFF00 >> used);
    }
    return rows;
}

Bytes Inverted(Bytes bytes) {
    for (auto& b : bytes) b = static_cast<std::uint8_t>(~b);
    return bytes;
}

// Appends whole bytes holding the given bit text, padded with 0 bits.
void AppendBits(Bytes& data, const std::string& bits) {
    std::uint8_t byte = 0;
    int count = 0;
    for (char c : bits) {
        byte = static_cast<std::uint8_t>(byte << 1 | (c == '1'));
        if (++count == 8) {
            data.push_back(byte);
            byte = 0;
            count = 0;
        }
    }
    if (count > 0) data.push_back(static_cast<std::uint8_t>(byte << (8 - count)));
}

const std::string kEol = "000000000001";

class FaxFixture : public ::testing::Test {
protected:
    struct Fixture {
        Bytes encoded;   // the strip as libtiff wrote it
        Bytes expected;  // libtiff's own decode: rows of 1 = black, as BlackIs1 true delivers
    };

    Fixture Make(int width, int height, const std::string& compression) {
        const auto pbm = dir_ / "page.pbm";
        images::WritePnm(pbm, images::DrawBilevel(width, height));
        const auto plain = dir_ / "plain.tif";
        const auto fax = dir_ / "fax.tif";
        const auto decoded = dir_ / "decoded.tif";
        const std::string rows = " -r " + std::to_string(height) + " ";
        EXPECT_TRUE(RunTool("ppm2tiff -c none " + Quote(pbm) + " " + Quote(plain) +
                            " && tiffcp -c " + compression + rows + Quote(plain) + " " +
                            Quote(fax) + " && tiffcp -c none" + rows + Quote(fax) + " " +
                            Quote(decoded)));
        const images::Tiff packed = images::ReadTiff(fax);
        const images::Tiff raw = images::ReadTiff(decoded);
        EXPECT_EQ(packed.fillOrder, 1);
        return {packed.data, WithoutPadding(raw.data, width)};
    }

    varolis::testing::ScratchDir dir_;
};

TEST_F(FaxFixture, DecodesTiffcpGroup3And4LikeLibtiff) {
    const struct {
        const char* compression;
        int k;
        bool byteAlign;
    } kinds[] = {
        {"g3", 0, false},        {"g3:2d", 4, false}, {"g3:fill", 0, true},
        {"g3:2d:fill", 4, true}, {"g4", -1, false},
    };
    const std::pair<int, int> sizes[] = {{1728, 120}, {203, 77}, {8, 3}};
    for (const auto& kind : kinds) {
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(std::string(kind.compression) + " " + std::to_string(width));
            const Fixture f = Make(width, height, kind.compression);
            ASSERT_EQ(f.expected.size(), static_cast<std::size_t>((width + 7) / 8) * height);
            for (int rows : {height, 0}) {
                Parameters p{kind.k, kind.byteAlign, width, rows, true, true};
                EXPECT_EQ(WithoutPadding(Decode(f.encoded, p), width), f.expected)
                    << "Rows " << rows;
            }
        }
    }
}

TEST_F(FaxFixture, KeepsTheFinalRowWhenRowsIsReached) {
    const Fixture f = Make(64, 3, "g4");
    Parameters p{-1, false, 64, 3, false, true};
    EXPECT_EQ(Decode(f.encoded, p), f.expected);
    p.rows = 2;
    EXPECT_EQ(Decode(f.encoded, p), Bytes(f.expected.begin(), f.expected.begin() + 16));
}

TEST_F(FaxFixture, BlackIs1InvertsEveryByte) {
    const Fixture f = Make(203, 20, "g4");
    Parameters p{-1, false, 203, 20, true, false};
    const Bytes normal = Decode(f.encoded, p);
    p.blackIs1 = true;
    EXPECT_EQ(Decode(f.encoded, p), Inverted(normal));
    // Bits past the width are 0 before the inversion.
    for (std::size_t at = 25; at < normal.size(); at += 26) EXPECT_EQ(normal[at] & 0x1F, 0);
}

TEST_F(FaxFixture, EndOfBlockEndsTheImage) {
    // T.6 ends at two end-of-line codes, T.4 at six; rows after them are not decoded.
    const Fixture g4 = Make(96, 10, "g4");
    Bytes data = g4.encoded;
    AppendBits(data, kEol + kEol);
    data.insert(data.end(), g4.encoded.begin(), g4.encoded.end());
    EXPECT_EQ(Decode(data, {-1, false, 96, 0, true, true}), g4.expected);

    const Fixture g3 = Make(96, 10, "g3");
    data = g3.encoded;
    AppendBits(data, kEol + kEol + kEol + kEol + kEol + kEol);
    data.insert(data.end(), g3.encoded.begin(), g3.encoded.end());
    EXPECT_EQ(Decode(data, {0, false, 96, 0, true, true}), g3.expected);

    // Without end of block the second code starts no row, which ends the image just the same.
    EXPECT_EQ(Decode(data, {0, false, 96, 15, false, true}), g3.expected);
}

TEST_F(FaxFixture, DamagedOrTruncatedDataDeliversWholeRowsOnly) {
    const Fixture f = Make(203, 77, "g4");
    const std::size_t rowBytes = 26;
    for (std::size_t keep : {f.encoded.size() / 2, f.encoded.size() / 5, std::size_t{1}}) {
        const Bytes cut(f.encoded.begin(), f.encoded.begin() + static_cast<std::ptrdiff_t>(keep));
        const Bytes out = WithoutPadding(Decode(cut, {-1, false, 203, 77, true, true}), 203);
        EXPECT_EQ(out.size() % rowBytes, 0u);
        EXPECT_LT(out.size(), f.expected.size());
        EXPECT_TRUE(std::equal(out.begin(), out.end(), f.expected.begin()));
    }
    Bytes garbage = f.encoded;
    garbage.resize(garbage.size() / 3);
    garbage.insert(garbage.end(), 40, 0xFF);
    EXPECT_LT(Decode(garbage, {-1, false, 203, 0, true, true}).size(), f.expected.size());
}

TEST(CCITTFaxDecoder, RefusesColumnsOutOfRange) {
    const Bytes data(100, 0xFF);  // white rows of one V0 code each
    for (int columns : {0, -8, CCITTFaxDecoder::kMaxColumns + 1, 1 << 30}) {
        EXPECT_TRUE(Decode(data, {-1, false, columns, 0, true, false}).empty()) << columns;
    }
    EXPECT_EQ(Decode(data, {-1, false, CCITTFaxDecoder::kMaxColumns, 2, true, false}).size(),
              2u * ((CCITTFaxDecoder::kMaxColumns + 7) / 8));
}

TEST(CCITTFaxDecoder, OneBitRowsOfAWidePageStopAtTheOutputLimit) {
    // Each 1 bit is a whole white row in two-dimensional coding.
    const Bytes data(1000, 0xFF);
    const Bytes out = Decode(data, {-1, false, 60000, 0, true, false}, 100000);
    EXPECT_EQ(out.size(), 100000u);
}

TEST(CCITTFaxDecoder, ByteAlignedRowsWithoutEndOfLineKeepTheirLeadingZeroBits) {
    // 31 columns, K = 1, rows aligned to bytes and no end-of-line codes. Row 1 (1-D): white 1,
    // black 1, white 29, 17 bits and 7 fill bits. Row 2: tag 0 (2-D), VR3 (black from 4), V0.
    // The fill, the tag and VR3 make 13 0 bits before a 1, which is no end-of-line code
    // because it does not end on a byte.
    Bytes data;
    AppendBits(data,
               "000111"
               "010"
               "00000010");
    AppendBits(data,
               "0"
               "0000011"
               "1");
    EXPECT_EQ(Decode(data, {1, true, 31, 0, true, false}),
              (Bytes{0xBF, 0xFF, 0xFF, 0xFE, 0xF0, 0x00, 0x00, 0x00}));
}

TEST(CCITTFaxDecoder, DecodesHandWrittenTwoDimensionalRows) {
    // 16 columns, each row coded against the one before (the first against a white row).
    Bytes data;
    AppendBits(data,
               "001"
               "1011"
               "10"
               "1");  // H(white 4, black 3), V0
    AppendBits(data,
               "011"
               "011"
               "001"
               "0111"
               "11"
               "1");  // VR1, VR1, H(white 2, black 2), V0
    AppendBits(data,
               "0001"
               "1"
               "1"
               "1");  // pass, V0, V0, V0
    AppendBits(data,
               "000010"
               "010"
               "0000010"
               "1");  // VL2, VL1, VL3, V0
    const Bytes expected = {0xF1, 0xFF, 0xF8, 0xCF, 0xFF, 0xCF, 0xFF, 0x18};
    // The rows are not byte-aligned here, so decode the bits as one stream.
    Bytes stream;
    AppendBits(stream,
               "001"
               "1011"
               "10"
               "1"
               "011"
               "011"
               "001"
               "0111"
               "11"
               "1"
               "0001"
               "1"
               "1"
               "1"
               "000010"
               "010"
               "0000010"
               "1");
    EXPECT_EQ(Decode(stream, {-1, false, 16, 4, true, false}), expected);
    EXPECT_EQ(Decode(data, {-1, true, 16, 4, true, false}), expected);
}

}  // namespace
