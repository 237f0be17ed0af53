/*
 * Holds the baseline JPEG decoder to djpeg's output sample for sample, and checks where it stops
 * on limits, damage and frames it does not take. Pictures are drawn, compressed by cjpeg or
 * Ghostscript into a scratch folder, read back as bytes, and sometimes patched or cut before
 * decoding. A decoder is given its output limit first, then started on the data, then drained
 * until it answers -1. The damage tests rest on output coming in whole MCU rows, so the expected
 * sizes follow from the picture's width and sampling.
 */
#include "pdf/document/JpegDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/testing/ImageFixtures.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace images = varolis::testing::images;

using images::Bytes;
using images::Pnm;
using images::Quote;
using images::RunTool;

// Takes the caller's decoder so that a limit set beforehand applies and its state can be examined
// afterwards. The loop stops at the first negative value, which is the end and not a sample.
Bytes Decode(const Bytes& jpeg, JpegDecoder& decoder) {
    decoder.Start(jpeg.data(), jpeg.size());
    Bytes out;
    for (int b; (b = decoder.GetByte()) >= 0;) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

Bytes Decode(const Bytes& jpeg) {
    JpegDecoder decoder;
    return Decode(jpeg, decoder);
}

// The same data with its JFIF segment replaced by an Adobe segment that asks for no colour
// transform, so that djpeg and the decoder both hand out the component planes as decoded.
Bytes WithoutTransform(const Bytes& jpeg) {
    // Length 14 counts its own two bytes and the twelve after them: the name (5), version (2), two
    // flag words (4) and the transform byte, here 0.
    const std::uint8_t adobe[] = {0xFF, 0xEE, 0,   14, 'A', 'd', 'o', 'b',
                                  'e',  0,    100, 0,  0,   0,   0,   0};
    std::size_t rest = 2;
    // The length at bytes 4 and 5 includes itself but not the marker, so a JFIF segment of length
    // 16 ends at 4 + 16 = 20. Without such a segment everything after the start marker is kept.
    if (jpeg.size() > 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) rest = 4 + (jpeg[4] << 8 | jpeg[5]);
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), std::begin(adobe), std::end(adobe));
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(rest), jpeg.end());
    return out;
}

// Compares just the common length, so an empty buffer gives 0 and the sizes need a check of their
// own. The bytes are promoted to int before subtracting, so 3 - 250 counts as 247 and does not
// wrap.
int MaxDifference(const Bytes& a, const Bytes& b) {
    int worst = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        worst = std::max(worst, std::abs(a[i] - b[i]));
    }
    return worst;
}

class JpegFixture : public ::testing::Test {
protected:
    // Compresses a drawn picture with cjpeg and the given switches; answers the JPEG bytes.
    Bytes Compress(int width, int height, int channels, const std::string& options) {
        const auto source = dir_ / "source.pnm";
        images::WritePnm(source, images::DrawPicture(width, height, channels));
        const auto jpeg = dir_ / "picture.jpg";
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The file names are reused by each call, which is why the bytes are read
        // back before returning.
        EXPECT_TRUE(RunTool("cjpeg " + options + " -outfile " + Quote(jpeg) + " " + Quote(source)));
        return images::ReadFile(jpeg);
    }

    // What djpeg makes of the data with replicated chroma and the accurate integer DCT.
    Pnm Reference(const Bytes& jpeg) {
        const auto file = dir_ / "reference.jpg";
        images::WriteFile(file, jpeg);
        const auto pnm = dir_ / "reference.pnm";
        EXPECT_TRUE(
            RunTool("djpeg -dct int -nosmooth -pnm -outfile " + Quote(pnm) + " " + Quote(file)));
        return images::ReadPnm(pnm);
    }

    varolis::testing::ScratchDir dir_;
};

// One cjpeg run: the options go into the command line as they stand, and channels is both the
// drawn picture's and the count expected per decoded pixel.
struct CjpegCase {
    const char* name;
    int width;
    int height;
    int channels;
    const char* options;
};

// The decoder uses the same fixed-point inverse DCT and colour conversion as djpeg's accurate
// integer path, so planes and RGB both come out identical, not merely close.
TEST_F(JpegFixture, DecodesCjpegOutputExactlyLikeDjpeg) {
    // Many sizes are no multiple of the MCU, so blocks at the right and bottom edges must be
    // cropped: 17 by 13 in 4:2:0 takes two MCUs of 16 by 16, and 32 by 16 samples are cut to 17 by
    // 13. A grey scan has one block to an MCU whatever its sampling factors say.
    const CjpegCase cases[] = {
        {"grey", 61, 45, 1, "-quality 85"},
        {"grey with odd sampling", 33, 20, 1, "-sample 2x2"},
        {"4:2:0, 17 wide", 17, 13, 3, "-quality 90"},
        {"4:2:0, larger", 100, 75, 3, "-quality 75"},
        {"4:4:4", 40, 24, 3, "-sample 1x1"},
        {"4:2:2", 41, 30, 3, "-sample 2x1"},
        {"4:4:0", 30, 41, 3, "-sample 1x2"},
        {"all 2x1", 35, 27, 3, "-sample 2x1,2x1,2x1"},
        {"restart every MCU row", 64, 64, 3, "-restart 1"},
        {"restart every 3 MCUs", 70, 50, 3, "-restart 3B"},
        {"restart grey every block", 30, 30, 1, "-restart 1B"},
        {"optimised tables", 50, 50, 3, "-optimize"},
        {"quality 100", 48, 40, 3, "-quality 100"},
        {"coarse tables clamped to 8 bits", 48, 40, 3, "-quality 5 -baseline"},
        {"RGB without transform", 32, 24, 3, "-rgb"},
    };
    for (const CjpegCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes jpeg = Compress(c.width, c.height, c.channels, c.options);
        const std::size_t size = static_cast<std::size_t>(c.width) * c.height * c.channels;

        // The planes are compared before the converted colours, so a failure in the second half
        // alone points to the colour conversion and not to the inverse DCT or the chroma
        // replication.
        const Bytes planes = WithoutTransform(jpeg);
        const Pnm planeReference = Reference(planes);
        ASSERT_EQ(planeReference.channels, c.channels);
        const Bytes decodedPlanes = Decode(planes);
        ASSERT_EQ(decodedPlanes.size(), size);
        EXPECT_EQ(MaxDifference(decodedPlanes, planeReference.samples), 0);

        const Pnm reference = Reference(jpeg);
        const Bytes decoded = Decode(jpeg);
        ASSERT_EQ(decoded.size(), size);
        EXPECT_EQ(MaxDifference(decoded, reference.samples), 0);
    }
}

// Ghostscript's CMYK JPEG device writes Adobe CMYK; djpeg turns it into RGB, so the decoded
// components go through djpeg's own conversion before they are compared.
TEST_F(JpegFixture, DecodesGhostscriptCmykAndYcckLikeDjpeg) {
    // The page is 40 by 30 points at 72 dpi, so each sample of the image becomes one pixel and the
    // decoder must give 40 * 30 * 4 = 4800 bytes.
    const auto program = dir_.Write("picture.ps", R"(
        /w 40 def /h 30 def /s w h mul 4 mul string def
        0 1 h 1 sub { /y exch def 0 1 w 1 sub { /x exch def /i y w mul x add 4 mul def
          s i x 6 mul 255 and put s i 1 add y 8 mul 255 and put
          s i 2 add x y mul 255 and put s i 3 add x y add 3 mul 255 and put } for } for
        w h scale w h 8 [w 0 0 h neg 0 h] s false 4 colorimage showpage)");
    const auto jpegFile = dir_ / "cmyk.jpg";
    ASSERT_TRUE(
        RunTool("gs -q -dNOSAFER -sDEVICE=jpegcmyk -dJPEGQ=90 -r72 -dDEVICEWIDTHPOINTS=40 "
                "-dDEVICEHEIGHTPOINTS=30 -dFIXEDMEDIA -o " +
                Quote(jpegFile) + " " + Quote(program)));
    const Bytes cmyk = images::ReadFile(jpegFile);

    // The Adobe segment's last byte chooses the transform: 0 plain CMYK, 2 YCCK.
    Bytes ycck = cmyk;
    const auto adobe =
        std::search(ycck.begin(), ycck.end(), std::begin("Adobe"), std::end("Adobe") - 1);
    ASSERT_NE(adobe, ycck.end());
    // Counted from the A of the name: 5 bytes of name, 2 of version and 4 of flags put the
    // transform at index 11. The compressed data stays the same; only its reading as YCCK changes.
    adobe[11] = 2;

    for (const Bytes& jpeg : {cmyk, ycck}) {
        const Pnm reference = Reference(jpeg);
        const Bytes decoded = Decode(jpeg);
        ASSERT_EQ(decoded.size(), std::size_t{40} * 30 * 4);
        Bytes rgb;
        // The fourth component scales the other three, 255 leaving them unchanged, and 0.5 rounds
        // to nearest: 200 with a fourth of 128 gives 100.39, hence 100.
        for (std::size_t i = 0; i < decoded.size(); i += 4) {
            for (int c = 0; c < 3; ++c) {
                rgb.push_back(
                    static_cast<std::uint8_t>(decoded[i + c] * decoded[i + 3] / 255.0 + 0.5));
            }
        }
        EXPECT_EQ(MaxDifference(rgb, reference.samples), 0);
    }
}

TEST_F(JpegFixture, RefusesFramesOtherThanBaselineAtOnce) {
    // Quality 5 without -baseline scales the quantisation tables tenfold, so an entry of 99
    // becomes 990. That needs 16-bit tables, and cjpeg then marks the frame as extended, not
    // baseline.
    const char* options[] = {"-progressive", "-arithmetic", "-quality 5"};
    for (const char* option : options) {
        SCOPED_TRACE(option);
        const Bytes jpeg = Compress(24, 16, 3, option);
        JpegDecoder decoder;
        decoder.Start(jpeg.data(), jpeg.size());
        EXPECT_TRUE(decoder.IsDone());
        EXPECT_EQ(decoder.GetByte(), -1);
        EXPECT_EQ(decoder.Delivered(), 0u);
    }
}

TEST_F(JpegFixture, ReportsTheEndOnlyWithTheEndValue) {
    const Bytes jpeg = Compress(9, 9, 1, "");
    JpegDecoder decoder;
    decoder.Start(jpeg.data(), jpeg.size());
    // 9 by 9 grey is 81 samples cut from two by two blocks. Having handed out the last sample does
    // not yet make the decoder done; the call that answers -1 does.
    for (int i = 0; i < 81; ++i) {
        ASSERT_FALSE(decoder.IsDone());
        ASSERT_GE(decoder.GetByte(), 0);
    }
    EXPECT_FALSE(decoder.IsDone());
    EXPECT_EQ(decoder.GetByte(), -1);
    EXPECT_TRUE(decoder.IsDone());
    EXPECT_EQ(decoder.Delivered(), 81u);
}

TEST_F(JpegFixture, WrongRestartMarkerEndsTheImageWhereItWasExpected) {
    // 4:2:0 with a restart interval of one MCU row: RST0 follows the first 16 rows.
    const Bytes jpeg = Compress(40, 48, 3, "-restart 1");
    const Pnm reference = Reference(WithoutTransform(jpeg));
    Bytes damaged = WithoutTransform(jpeg);
    // Inside compressed data a 0xFF byte is followed by a stuffed zero, so this pair is found at a
    // real marker. Changing it to 0xD3 makes it RST3, out of sequence.
    const std::uint8_t rst0[] = {0xFF, 0xD0};
    const auto marker =
        std::search(damaged.begin(), damaged.end(), std::begin(rst0), std::end(rst0));
    ASSERT_NE(marker, damaged.end());
    marker[1] = 0xD3;

    const Bytes decoded = Decode(damaged);
    // One row of 16 by 16 MCUs gives 40 * 16 * 3 = 1920 samples of the picture's 5760. They can
    // match the undamaged reference because replicated chroma takes nothing from the MCU row
    // below.
    ASSERT_EQ(decoded.size(), std::size_t{40} * 16 * 3);
    const Bytes firstRows(reference.samples.begin(), reference.samples.begin() + 40 * 16 * 3);
    EXPECT_EQ(MaxDifference(decoded, firstRows), 0);
}

TEST_F(JpegFixture, TruncatedDataDeliversWholeMcuRowsOnly) {
    const Bytes jpeg = Compress(64, 64, 1, "-quality 95");
    // Cutting 3 bytes removes the two-byte end marker and one byte before it. A grey MCU row here
    // is 64 * 8 = 512 samples; delivering none at all also meets the checks.
    for (std::size_t keep : {jpeg.size() / 2, jpeg.size() - 3, std::size_t{400}}) {
        SCOPED_TRACE(keep);
        const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(keep));
        const Bytes decoded = Decode(cut);
        EXPECT_LT(decoded.size(), std::size_t{64} * 64);
        EXPECT_EQ(decoded.size() % (64 * 8), 0u);
    }
}

TEST_F(JpegFixture, StopsAtTheOutputLimit) {
    const Bytes jpeg = Compress(32, 32, 3, "");
    JpegDecoder decoder;
    // The limit counts samples, not rows or pixels: a row is 96 samples, so 1000 ends 40 samples
    // into the eleventh row, inside a pixel. It is set before Start and must outlast it.
    decoder.SetOutputLimit(1000);
    EXPECT_EQ(Decode(jpeg, decoder).size(), 1000u);
    EXPECT_TRUE(decoder.IsDone());
}

// Read hands out the samples GetByte would, in pieces of any length: across rows and MCU rows,
// up to the output limit, and the rows before damage.
TEST_F(JpegFixture, ReadsInPiecesWhatGetByteDelivers) {
    const Bytes jpeg = Compress(37, 29, 3, "-quality 90");
    const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() * 2 / 3));
    for (const std::size_t limit : {JpegDecoder::kDefaultOutputLimit, std::size_t{1000}}) {
        for (const Bytes* data : {&jpeg, &cut}) {
            for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{111},
                                            std::size_t{37 * 3}, std::size_t{1} << 20}) {
                SCOPED_TRACE(std::to_string(limit) + " " + std::to_string(data->size()) + " " +
                             std::to_string(piece));
                JpegDecoder one;
                one.SetOutputLimit(limit);
                const Bytes expected = Decode(*data, one);
                JpegDecoder pieces;
                pieces.SetOutputLimit(limit);
                pieces.Start(data->data(), data->size());
                Bytes read;
                Bytes buffer(piece);
                // A short read marks the end. With 1000 samples, pieces of 7 give 142 full reads
                // and one of 6; where the piece divides the total, as 1 does, a last read of 0
                // ends the loop.
                for (std::size_t got = piece; got == piece;) {
                    got = pieces.Read(buffer.data(), piece);
                    read.insert(read.end(), buffer.begin(),
                                buffer.begin() + static_cast<std::ptrdiff_t>(got));
                }
                EXPECT_EQ(read, expected);
                EXPECT_EQ(pieces.Delivered(), expected.size());
                EXPECT_TRUE(pieces.IsDone());
            }
        }
    }
}

// Header values that would index past the decoder's tables or divide by zero put the decoder
// at its end at once.
TEST_F(JpegFixture, RefusesHeaderValuesOutOfRange) {
    const Bytes jpeg = Compress(16, 16, 3, "-sample 2x2,1x1,1x1");
    // Offsets in the patches count from the byte this finds, past the two marker bytes and the two
    // length bytes. A found position is at least 4, so 0 can stand for a missing segment.
    auto segment = [&](const Bytes& bytes, std::uint8_t marker) {
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
            if (bytes[i] == 0xFF && bytes[i + 1] == marker)
                return i + 4;  // first byte after length
        }
        return std::size_t{0};
    };
    struct Patch {
        const char* name;
        std::uint8_t marker;
        std::size_t offset;
        std::uint8_t value;
    };
    // In the frame header offset 0 is the precision, 3 and 4 the width, 5 the component count, 7
    // and 8 the first component's sampling and table. Sampling and Huffman bytes hold two values
    // of four bits: 0x51 is 5 across and 1 down, past the maximum of 4. Three codes of one bit
    // exceed the two that exist.
    const Patch patches[] = {
        {"sampling factor 0", 0xC0, 7, 0x01},
        {"sampling factor 5", 0xC0, 7, 0x51},
        {"quantisation table 4", 0xC0, 8, 4},
        {"five components", 0xC0, 5, 5},
        {"width 0", 0xC0, 3, 0},
        {"precision 12", 0xC0, 0, 12},
        {"Huffman table index 4", 0xC4, 0, 0x04},
        {"Huffman class 2", 0xC4, 0, 0x20},
        {"Huffman counts over the code space", 0xC4, 1, 3},
        {"16-bit quantisation table", 0xDB, 0, 0x10},
        {"scan of an unknown component", 0xDA, 1, 9},
        {"scan table index 4", 0xDA, 2, 0x40},
        {"scan of fewer components", 0xDA, 0, 1},
    };
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.name);
        Bytes damaged = jpeg;
        const std::size_t at = segment(damaged, p.marker);
        ASSERT_NE(at, 0u);
        // Width 16 is stored as 0 and 16, so clearing the high byte alone would change nothing.
        if (p.marker == 0xC0 && p.offset == 3) damaged[at + 4] = 0;  // both width bytes
        damaged[at + p.offset] = p.value;
        JpegDecoder decoder;
        decoder.Start(damaged.data(), damaged.size());
        EXPECT_TRUE(decoder.IsDone());
        EXPECT_EQ(decoder.GetByte(), -1);
    }
}

TEST(JpegDecoder, EmptyAndTinyInputsDeliverNothing) {
    // The inputs end before, inside or just after a marker, and the last has an end marker with no
    // start.
    const Bytes inputs[] = {{}, {0xFF}, {0xFF, 0xD8}, {0xFF, 0xD8, 0xFF, 0xC0, 0x00}, {0xFF, 0xD9}};
    for (const Bytes& input : inputs) {
        EXPECT_TRUE(Decode(input).empty());
    }
    JpegDecoder decoder;
    // A null pointer must count as no data even though the size given is not zero.
    decoder.Start(nullptr, 10);
    EXPECT_EQ(decoder.GetByte(), -1);
}

}  // namespace
