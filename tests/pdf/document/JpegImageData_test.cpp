// DCTDecode image data under the decoding bounds, over JPEG files made by cjpeg: a frame with
// more pixels than the bound is refused from its header, a progression that would work through
// its frame too often is given up at the bound, and decoding stops at the first damage, handing
// on what the data before it gave.
#include "pdf/document/JpegImageData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/testing/ImageFixtures.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace images = varolis::testing::images;

using images::Bytes;

constexpr int kImageWidth = 96;
constexpr int kImageHeight = 64;

JpegSamples DecodeImage(const Bytes& jpeg, const JpegBounds& bounds = JpegImageData::Bounds()) {
    return JpegImageData::Decode(jpeg.data(), jpeg.size(), bounds);
}

class JpegImageDataTest : public ::testing::Test {
protected:
    void SetUp() override { VAROLIS_REQUIRE_PROGRAMS("cjpeg"); }

    // The picture compressed by cjpeg with the options.
    Bytes Compress(const images::Pnm& picture, const std::string& options) {
        const auto source = dir / (picture.channels == 1 ? "source.pgm" : "source.ppm");
        images::WritePnm(source, picture);
        const auto jpeg = dir / "made.jpg";
        EXPECT_TRUE(images::RunTool("cjpeg " + options + " -outfile " + images::Quote(jpeg) + " " +
                                    images::Quote(source)));
        return images::ReadFile(jpeg);
    }
    std::string Scans(const std::string& script) {
        return "-scans " + images::Quote(dir.Write("scans.txt", script));
    }

    varolis::testing::ScratchDir dir;
};

// The bound is checked on the pixels the header gives, by the baseline decoder and by libjpeg
// alike, before anything is decoded.
TEST_F(JpegImageDataTest, RefusesAFrameOfMorePixelsThanTheBound) {
    const images::Pnm picture = images::DrawPicture(kImageWidth, kImageHeight, 3);
    for (const char* options : {"-quality 85", "-quality 85 -progressive"}) {
        const Bytes jpeg = Compress(picture, options);
        const JpegSamples refused =
            DecodeImage(jpeg, JpegBounds::ForPixels(kImageWidth * kImageHeight - 1));
        EXPECT_EQ(refused.ending, JpegEnding::kPastBounds) << options;
        EXPECT_TRUE(refused.samples.empty()) << options;
        const JpegSamples taken =
            DecodeImage(jpeg, JpegBounds::ForPixels(kImageWidth * kImageHeight));
        EXPECT_EQ(taken.ending, JpegEnding::kWhole) << options;
        EXPECT_EQ(taken.samples.size(), std::size_t{kImageWidth} * kImageHeight * 3) << options;
    }
}

// A progression is given up at the first scan that would take its work past the bound, before
// that scan is decoded. The bound is on the work, whatever the frame: the same 64 scans decode
// under a bound that takes them, to the samples of cjpeg's usual progression of the picture,
// which the tighter bound takes.
TEST_F(JpegImageDataTest, GivesUpAProgressionPastTheWorkBound) {
    const images::Pnm picture = images::DrawPicture(kImageWidth, kImageHeight, 1);
    const Bytes costly =
        Compress(picture, "-grayscale -progressive " + Scans(images::SingleCoefficientScans(1)));
    const Bytes usual = Compress(picture, "-grayscale -progressive");
    // Six passes over three components: 18 scans of a grey frame at the pixel bound.
    const JpegBounds tight = JpegBounds::ForPixels(kImageWidth * kImageHeight);
    const JpegBounds roomy = JpegBounds::ForPixels(kImageWidth * kImageHeight * 64 / 18 + 64);
    const JpegSamples givenUp = DecodeImage(costly, tight);
    EXPECT_EQ(givenUp.ending, JpegEnding::kPastBounds);
    EXPECT_TRUE(givenUp.samples.empty());
    const JpegSamples taken = DecodeImage(costly, roomy);
    const JpegSamples reference = DecodeImage(usual, tight);
    ASSERT_EQ(reference.ending, JpegEnding::kWhole);
    EXPECT_EQ(taken.ending, JpegEnding::kWhole);
    EXPECT_TRUE(taken.samples == reference.samples);
}

enum class JpegDamage {
    kLastScanRepeated,   // the last scan repeated to 500 scans, which libjpeg warns of
    kScanHeaderGarbled,  // the fifth scan names a component the frame lacks: libjpeg stops
    kGarbageInLastScan,  // bits no code begins with, over the middle of the last scan's data
    kCutInLastScan,      // the data ends in the middle of the last scan
    kBaselineCut,        // a baseline frame's data ends halfway
};

struct JpegDamageCase {
    const char* name;
    JpegDamage damage;
};

void PrintTo(const JpegDamageCase& c, std::ostream* out) { *out << c.name; }

class JpegImageDamage : public JpegImageDataTest,
                        public ::testing::WithParamInterface<JpegDamageCase> {
protected:
    static Bytes Damaged(Bytes jpeg, JpegDamage damage) {
        const std::vector<std::size_t> starts = images::ScanStarts(jpeg);
        const std::size_t last = starts.back();
        const std::size_t lastData = last + 2 + (jpeg[last + 2] << 8 | jpeg[last + 3]);
        const std::size_t middle = (lastData + jpeg.size()) / 2;
        switch (damage) {
            case JpegDamage::kLastScanRepeated:
                return images::RepeatLastScan(jpeg, 500);
            case JpegDamage::kScanHeaderGarbled:
                jpeg[starts[4] + 5] = 0x7F;
                return jpeg;
            case JpegDamage::kGarbageInLastScan:
                for (std::size_t at = middle; at < middle + 16; at += 2) {
                    jpeg[at] = 0xFF;
                    jpeg[at + 1] = 0x00;
                }
                return jpeg;
            case JpegDamage::kCutInLastScan:
                jpeg.resize(middle);
                return jpeg;
            case JpegDamage::kBaselineCut:
                jpeg.resize(jpeg.size() / 2);
                return jpeg;
        }
        return jpeg;
    }
};

// Each damage keeps what the data before it decodes to and makes nothing up past it: a repeat
// costs nothing of the scans before it, a scan that cannot be read leaves the scans before it,
// damage inside the last scan leaves the rows of blocks it reached refined and those after it
// as the scans before it left them (one row of blocks may hold both), and a baseline frame
// keeps the rows before the damage.
TEST_P(JpegImageDamage, KeepsWhatTheDataBeforeTheDamageGives) {
    const JpegDamage damage = GetParam().damage;
    const bool baseline = damage == JpegDamage::kBaselineCut;
    const Bytes whole = Compress(images::DrawPicture(kImageWidth, kImageHeight, 1),
                                 baseline ? "-grayscale" : "-grayscale -progressive");
    const JpegSamples intact = DecodeImage(whole);
    ASSERT_EQ(intact.ending, JpegEnding::kWhole);

    const JpegSamples kept = DecodeImage(Damaged(whole, damage));
    EXPECT_EQ(kept.ending, JpegEnding::kDamaged);
    if (damage == JpegDamage::kLastScanRepeated) {
        EXPECT_TRUE(kept.samples == intact.samples);
        return;
    }
    if (damage == JpegDamage::kScanHeaderGarbled) {
        EXPECT_TRUE(kept.samples == DecodeImage(images::ScansBefore(whole, 4)).samples);
        EXPECT_TRUE(kept.samples != intact.samples);
        return;
    }
    if (baseline) {
        ASSERT_GT(kept.samples.size(), 0u);
        ASSERT_LT(kept.samples.size(), intact.samples.size());
        EXPECT_TRUE(kept.samples == intact.samples.substr(0, kept.samples.size()));
        return;
    }
    const std::string before =
        DecodeImage(images::ScansBefore(whole, images::ScanStarts(whole).size() - 1)).samples;
    ASSERT_EQ(kept.samples.size(), intact.samples.size());
    int refined = 0;
    int unrefined = 0;
    int mixed = 0;
    for (int y = 0; y < kImageHeight; ++y) {
        const auto row = [y](const std::string& samples) {
            return samples.substr(y * kImageWidth, kImageWidth);
        };
        const std::string got = row(kept.samples);
        const bool asRefined = got == row(intact.samples);
        const bool asBefore = got == row(before);
        // Rows the last scan changes nothing of tell nothing.
        if (asRefined && asBefore) continue;
        if (asRefined) {
            EXPECT_EQ(unrefined + mixed, 0) << "row " << y << " refined below unrefined rows";
            ++refined;
        } else if (asBefore) {
            ++unrefined;
        } else {
            ++mixed;
        }
    }
    EXPECT_GT(refined, 0);
    EXPECT_GT(unrefined, 0);
    EXPECT_LE(mixed, 8);
}

// clang-format off
const JpegDamageCase kJpegDamageCases[] = {
    {"LastScanRepeated", JpegDamage::kLastScanRepeated},
    {"ScanHeaderGarbled", JpegDamage::kScanHeaderGarbled},
    {"GarbageInLastScan", JpegDamage::kGarbageInLastScan},
    {"CutInLastScan", JpegDamage::kCutInLastScan},
    {"BaselineCut", JpegDamage::kBaselineCut},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, JpegImageDamage, ::testing::ValuesIn(kJpegDamageCases),
                         [](const ::testing::TestParamInfo<JpegDamageCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
