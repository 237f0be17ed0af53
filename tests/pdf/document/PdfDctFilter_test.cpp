#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace {

using namespace varolis::testing::images;

PdfDirectObj DctStream(const Bytes& jpeg) {
    std::string text =
        "<< /Filter /DCTDecode /Length " + std::to_string(jpeg.size()) + " >>\nstream\n";
    text.append(jpeg.begin(), jpeg.end());
    text += "\nendstream";
    return PdfDirectObj(text);
}

// Baseline frames go through our own decoder, progressive ones through libjpeg.
TEST(PdfDctFilter, DecodesCjpegOutputAsDjpegDoes) {
    varolis::testing::ScratchDir scratch;
    for (const char* mode : {"", "-progressive "}) {
        for (int channels : {1, 3}) {
            Pnm picture = DrawPicture(37, 21, channels);
            auto source = scratch / (channels == 1 ? "in.pgm" : "in.ppm");
            WritePnm(source, picture);
            auto jpeg = scratch / "out.jpg";
            auto reference = scratch / "ref.pnm";
            ASSERT_TRUE(RunTool(std::string("cjpeg ") + mode + "-quality 85 -sample 2x2 -outfile " +
                                Quote(jpeg) + " " + Quote(source)));
            ASSERT_TRUE(RunTool("djpeg -dct int -nosmooth -outfile " + Quote(reference) + " " +
                                Quote(jpeg)));
            PdfDirectObj stream = DctStream(ReadFile(jpeg));
            const std::string& samples = stream.GetStream();
            Pnm expected = ReadPnm(reference);
            ASSERT_EQ(samples.size(), expected.samples.size()) << mode << channels;
            EXPECT_EQ(stream["/Length"].GetInteger(), static_cast<int>(samples.size()));
            int worst = 0;
            for (std::size_t i = 0; i < samples.size(); ++i) {
                worst = std::max(
                    worst, std::abs(static_cast<unsigned char>(samples[i]) - expected.samples[i]));
            }
            // Grey samples agree within one level; colour goes through YCbCr conversion, whose
            // rounding differs from djpeg's by a few levels.
            EXPECT_LE(worst, channels == 1 ? 1 : 3) << mode << channels << " channels";
        }
    }
}

TEST(PdfDctFilter, RefusesDataThatDeliversNothing) {
    for (const Bytes& data : {Bytes{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'},
                              Bytes{0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00}}) {
        PdfDirectObj stream = DctStream(data);
        EXPECT_THROW(
            {
                try {
                    stream.GetStream();
                } catch (const V5R_EXCEPTION& e) {
                    EXPECT_STREQ(e.what(), "PdfDirectObj::DCTDecode()");
                    throw;
                }
            },
            V5R_EXCEPTION);
    }
}

// What decoding the stream throws; empty when it decodes.
std::string Refusal(const Bytes& jpeg) {
    PdfDirectObj stream = DctStream(jpeg);
    try {
        stream.GetStream();
    } catch (const V5R_EXCEPTION& e) {
        return e.what();
    }
    return {};
}

constexpr const char* kPastTheBounds = "PdfDirectObj::DCTDecode() - Image past the decoding bounds";

// The frame's header with its size replaced.
Bytes WithFrameSize(Bytes jpeg, int width, int height) {
    for (std::size_t at = 0; at + 9 < jpeg.size(); ++at) {
        if (jpeg[at] != 0xFF || (jpeg[at + 1] != 0xC0 && jpeg[at + 1] != 0xC2)) continue;
        jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
        jpeg[at + 6] = static_cast<std::uint8_t>(height);
        jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
        jpeg[at + 8] = static_cast<std::uint8_t>(width);
        return jpeg;
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

class PdfDctBounds : public ::testing::Test {
protected:
    void SetUp() override { VAROLIS_REQUIRE_PROGRAMS("cjpeg"); }
    Bytes Compress(const Pnm& picture, const std::string& options) {
        WritePnm(scratch / "in.pgm", picture);
        EXPECT_TRUE(RunTool("cjpeg -grayscale " + options + " -outfile " +
                            Quote(scratch / "out.jpg") + " " + Quote(scratch / "in.pgm")));
        return ReadFile(scratch / "out.jpg");
    }

    varolis::testing::ScratchDir scratch;
};

// An image whose header gives it more pixels than the bound (a legal page at 300 dpi) is
// refused before anything of it is decoded, baseline and progressive alike, where small data
// claiming a large frame would once decode to made-up samples.
TEST_F(PdfDctBounds, RefusesAFrameLargerThanTheBoundFromItsHeader) {
    for (const char* options : {"", "-progressive"}) {
        const Bytes jpeg = Compress(DrawPicture(64, 48, 1), options);
        EXPECT_EQ(Refusal(jpeg), "") << options;
        EXPECT_EQ(Refusal(WithFrameSize(jpeg, 4096, 4096)), kPastTheBounds) << options;
        EXPECT_EQ(Refusal(WithFrameSize(jpeg, 2551, 4200)), kPastTheBounds) << options;
    }
}

// A frame at the pixel bound in 64 valid scans, each working through the whole frame, is given
// up at the bound on the work; cjpeg's own progression of it decodes.
TEST_F(PdfDctBounds, GivesUpAProgressionAtThePixelBoundPastItsWork) {
    const Pnm page = FlatBlocks(2550, 4200, 1);
    const auto scans = scratch.Write("scans.txt", SingleCoefficientScans(1));
    const Bytes costly = Compress(page, "-progressive -scans " + Quote(scans));
    EXPECT_EQ(Refusal(costly), kPastTheBounds);
    PdfDirectObj usual = DctStream(Compress(page, "-progressive"));
    EXPECT_EQ(usual.GetStream().size(), page.samples.size());
}

// Damage inside image data costs what follows it: a progression whose fifth scan cannot be read
// hands on the four before it, and one whose last scan repeats hundreds of times decodes to the
// image of its scans.
TEST_F(PdfDctBounds, AnImageDamagedInsideKeepsTheScansBeforeTheDamage) {
    const Bytes whole = Compress(DrawPicture(96, 64, 1), "-progressive");
    ASSERT_GE(ScanStarts(whole).size(), 6u);
    // Its fifth scan names a component the frame lacks.
    Bytes garbled = whole;
    garbled[ScanStarts(whole)[4] + 5] = 0x7F;

    PdfDirectObj intact = DctStream(whole);
    PdfDirectObj repeated = DctStream(RepeatLastScan(whole, 500));
    EXPECT_TRUE(repeated.GetStream() == intact.GetStream());
    PdfDirectObj before = DctStream(ScansBefore(whole, 4));
    PdfDirectObj damaged = DctStream(garbled);
    EXPECT_TRUE(damaged.GetStream() == before.GetStream());
    EXPECT_TRUE(damaged.GetStream() != intact.GetStream());
}

}  // namespace
