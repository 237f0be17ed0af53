// The decoder of the pictures in a book's files over GIF, JPEG and BMP files made by
// ImageMagick, each compared pixel by pixel with what ImageMagick reads from the same file; cut,
// garbled and oversized files are refused, never read past their end.
#include "book/sections/PictureDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "pdf/document/JpegLibDecoder.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::RunProgram;
using varolis::testing::ScratchDir;

// A picture of many colours: red across, green down, blue in stripes.
const std::vector<std::string> kPattern = {
    "-size", "40x30", "xc:",  "-channel", "R", "-fx", "i/39",      "-channel",
    "G",     "-fx",   "j/29", "-channel", "B", "-fx", "(i*j)%7/6", "+channel"};

std::vector<std::string> Pattern(std::vector<std::string> then, const std::string& size = "40x30") {
    std::vector<std::string> args = kPattern;
    args[1] = size;
    args.insert(args.end(), then.begin(), then.end());
    return args;
}

struct Made {
    const char* file;
    // ImageMagick's arguments before the output file, which is named last, with its format.
    std::vector<std::string> arguments;
    const char* output;
    // The largest difference of a colour sample from ImageMagick's.
    int tolerance;
};

const std::vector<Made>& MadePictures() {
    static const std::vector<Made> made = {
        {"two.gif", Pattern({"-colors", "2"}), "two.gif", 0},
        {"sixteen.gif", Pattern({"-colors", "16"}), "sixteen.gif", 0},
        {"many.gif", Pattern({"-colors", "256"}, "160x120"), "many.gif", 0},
        {"interlaced.gif", Pattern({"-interlace", "GIF"}), "interlaced.gif", 0},
        {"transparent.gif",
         {"-size", "12x12", "xc:none", "-fill", "red", "-draw", "circle 6,6 6,2"},
         "transparent.gif",
         0},
        {"offset.gif", {"-size", "4x3", "xc:red", "-page", "10x8+3+2"}, "offset.gif", 0},
        {"animation.gif",
         {"-delay", "10", "-size", "8x8", "xc:red", "-size", "8x8", "xc:blue", "-loop", "0"},
         "animation.gif",
         0},
        {"baseline.jpg", Pattern({"-quality", "85"}), "baseline.jpg", 1},
        {"full-chroma.jpg", Pattern({"-sampling-factor", "1x1"}), "full-chroma.jpg", 1},
        {"grey.jpg", Pattern({"-colorspace", "gray"}), "grey.jpg", 1},
        {"progressive.jpg", Pattern({"-interlace", "JPEG"}), "progressive.jpg", 1},
        {"cmyk.jpg", Pattern({"-colorspace", "cmyk"}), "cmyk.jpg", 2},
        {"one.bmp", Pattern({"-monochrome"}), "BMP3:one.bmp", 0},
        {"four.bmp", Pattern({"-colors", "16", "-type", "palette"}), "BMP3:four.bmp", 0},
        {"eight.bmp", Pattern({"-colors", "200", "-type", "palette", "-compress", "none"}),
         "BMP3:eight.bmp", 0},
        {"true.bmp", Pattern({"-type", "truecolor"}), "BMP3:true.bmp", 0},
    };
    return made;
}

std::optional<Kv::Picture> DecodeBytes(const std::string& bytes) {
    return Kv::PictureDecoder::Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size());
}

class PictureDecoder : public ::testing::Test {
protected:
    void SetUp() override { VAROLIS_REQUIRE_PROGRAMS("convert"); }

    fs::path Make(const Made& made) {
        std::vector<std::string> argv = {"convert"};
        argv.insert(argv.end(), made.arguments.begin(), made.arguments.end());
        const std::string output = made.output;
        const std::size_t colon = output.find(':');
        argv.push_back(colon == std::string::npos ? (dir / output).string()
                                                  : output.substr(0, colon + 1) +
                                                        (dir / output.substr(colon + 1)).string());
        EXPECT_EQ(RunProgram(argv), 0) << made.file;
        return dir / made.file;
    }

    // ImageMagick's pixels of the file's first picture on its whole screen, transparent where
    // the picture leaves it.
    std::string Reference(const fs::path& file) {
        const fs::path out = dir / (file.filename().string() + ".rgba");
        EXPECT_EQ(RunProgram({"convert", file.string() + "[0]", "-background", "none", "-flatten",
                              "-depth", "8", "rgba:" + out.string()}),
                  0);
        return ScratchDir::Read(out);
    }

    ScratchDir dir;
};

TEST_F(PictureDecoder, DecodesToolMadePicturesAsTheToolReadsThem) {
    for (const Made& made : MadePictures()) {
        SCOPED_TRACE(made.file);
        const fs::path file = Make(made);
        const std::string expected = Reference(file);
        const std::optional<Kv::Picture> picture = DecodeBytes(ScratchDir::Read(file));
        ASSERT_TRUE(picture.has_value());
        ASSERT_EQ(picture->rgba.size(), expected.size());
        ASSERT_EQ(picture->rgba.size(), std::size_t{4} * picture->width * picture->height);
        int worst = 0;
        std::size_t differing = 0;
        for (std::size_t at = 0; at < expected.size(); at += 4) {
            const auto alpha = static_cast<std::uint8_t>(expected[at + 3]);
            if (alpha == 0) {
                if (picture->rgba[at + 3] != 0) ++differing;
                continue;
            }
            if (picture->rgba[at + 3] != alpha) ++differing;
            for (std::size_t c = 0; c < 3; ++c) {
                const int difference =
                    std::abs(picture->rgba[at + c] - static_cast<std::uint8_t>(expected[at + c]));
                worst = std::max(worst, difference);
            }
        }
        EXPECT_EQ(differing, 0u) << "pixels of another transparency";
        EXPECT_LE(worst, made.tolerance);
    }
}

TEST_F(PictureDecoder, TellsSizesAndTheFirstPictureOfAnAnimation) {
    const struct {
        const char* file;
        std::int32_t width;
        std::int32_t height;
    } cases[] = {{"many.gif", 160, 120},
                 {"offset.gif", 10, 8},
                 {"animation.gif", 8, 8},
                 {"progressive.jpg", 40, 30},
                 {"one.bmp", 40, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        for (const Made& made : MadePictures()) {
            if (std::string(made.file) == c.file) Make(made);
        }
        const std::optional<Kv::Picture> picture =
            Kv::PictureDecoder::Read((dir / c.file).string());
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->height, c.height);
    }
    // The animation's first picture is red, its second blue.
    const std::optional<Kv::Picture> first =
        Kv::PictureDecoder::Read((dir / "animation.gif").string());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(std::vector<std::uint8_t>(first->rgba.begin(), first->rgba.begin() + 4),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

TEST_F(PictureDecoder, RefusesFilesCutShort) {
    for (const Made& made : MadePictures()) {
        // Only the first picture of an animation is read: a cut in a later one goes unseen.
        if (std::string(made.file) == "animation.gif") continue;
        SCOPED_TRACE(made.file);
        const std::string whole = ScratchDir::Read(Make(made));
        // A GIF file that lacks only its trailer still holds its whole picture.
        const std::size_t cutFromEnd = whole.rfind(';') == whole.size() - 1 ? 2 : 1;
        for (const std::size_t length : {std::size_t{0}, std::size_t{3}, std::size_t{13},
                                         whole.size() / 2, whole.size() - cutFromEnd}) {
            EXPECT_FALSE(DecodeBytes(whole.substr(0, length)).has_value()) << length;
        }
    }
}

TEST_F(PictureDecoder, RefusesGarbageInTheMiddleOfItsData) {
    const Made larger[] = {
        {"many.gif", Pattern({"-colors", "256"}, "300x200"), "many.gif", 0},
        {"interlaced.gif", Pattern({"-colors", "64", "-interlace", "GIF"}, "300x200"),
         "interlaced.gif", 0},
        {"baseline.jpg", Pattern({"-quality", "90"}, "300x200"), "baseline.jpg", 0},
        {"progressive.jpg", Pattern({"-quality", "90", "-interlace", "JPEG"}, "300x200"),
         "progressive.jpg", 0},
    };
    for (const Made& made : larger) {
        const std::string whole = ScratchDir::Read(Make(made));
        ASSERT_TRUE(DecodeBytes(whole).has_value()) << made.file;
        for (unsigned seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(std::string(made.file) + " seed " + std::to_string(seed));
            std::string garbled = whole;
            std::mt19937 random(seed);
            const std::size_t count = std::min<std::size_t>(4096, whole.size() / 4);
            for (std::size_t at = (whole.size() - count) / 2, end = at + count; at < end; ++at) {
                garbled[at] = static_cast<char>(random() & 0xFF);
            }
            EXPECT_FALSE(DecodeBytes(garbled).has_value());
        }
    }
}

// Headers that claim more than the limit, or nothing, or a file of no kind decoded here.
TEST_F(PictureDecoder, RefusesHeadersItCannotTake) {
    const std::string gif = ScratchDir::Read(Make(MadePictures()[0]));
    const std::string jpeg = ScratchDir::Read(Make(MadePictures()[7]));
    const std::string bmp = ScratchDir::Read(Make(MadePictures()[15]));
    std::string hugeScreen = gif;
    hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = '\xFF';
    std::string emptyScreen = gif;
    emptyScreen[6] = emptyScreen[7] = '\0';
    std::string hugeFrame = jpeg;
    const std::size_t sof = hugeFrame.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    hugeFrame.replace(sof + 5, 4, "\xFF\xF0\xFF\xF0");
    std::string hugeBitmap = bmp;
    hugeBitmap.replace(18, 8, std::string("\x00\x40\x00\x00\x00\x40\x00\x00", 8));
    std::string otherHeader = bmp;
    otherHeader[14] = 108;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a GIF screen of 65535 by 65535", hugeScreen},
        {"a GIF screen 0 wide", emptyScreen},
        {"a JPEG frame of 65520 by 65520", hugeFrame},
        {"a bitmap of 16384 by 16384", hugeBitmap},
        {"a bitmap of a header kind not read", otherHeader},
        {"a PNG signature", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0')},
        {"text", "GIF is a picture format, BM is a bitmap"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(DecodeBytes(c.bytes).has_value()) << c.what;
    }
    EXPECT_FALSE(Kv::PictureDecoder::Read((dir / "missing.gif").string()).has_value());
}

}  // namespace

namespace {

// A grey picture of side x side pixels, made by cjpeg from a PGM file: progressive with
// cjpeg's own scans, or with the scans of the script.
std::string GreyJpeg(const ScratchDir& dir, int side, const std::string& scans) {
    std::string pgm = "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) pgm.push_back(static_cast<char>((x * 7 + y * 13) & 0xFF));
    }
    const fs::path source = dir.Write("grey.pgm", pgm);
    std::vector<std::string> argv = {"cjpeg", "-grayscale", "-progressive"};
    if (!scans.empty()) {
        argv.push_back("-scans");
        argv.push_back(dir.Write("scans.txt", scans).string());
    }
    argv.insert(argv.end(), {"-outfile", (dir / "grey.jpg").string(), source.string()});
    EXPECT_EQ(RunProgram(argv), 0);
    return ScratchDir::Read(dir / "grey.jpg");
}

}  // namespace

// A JPEG's decoding stops at a bound on its work, JpegBounds::kMaxDecodePasses passes over the
// three components of the largest frame the pixel limit allows: a grey frame at the limit decodes
// in cjpeg's own progression and is given up in 64 scans, which decode under a limit whose bound
// takes them. The limit is checked on the frame's pixels from its header, whatever its
// components.
TEST_F(PictureDecoder, GivesUpAJpegPastItsWorkOrPixelLimit) {
    VAROLIS_REQUIRE_PROGRAMS("cjpeg");
    constexpr int kSide = 256;
    constexpr std::int64_t kPixels = kSide * kSide;
    const std::string usual = GreyJpeg(dir, kSide, "");
    const std::string costly =
        GreyJpeg(dir, kSide, varolis::testing::images::SingleCoefficientScans(1));
    const auto decode = [](const std::string& bytes, std::int64_t maxPixels) {
        return Kv::PictureDecoder::Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size(), maxPixels);
    };
    static_assert(3 * JpegBounds::kMaxDecodePasses < 64);
    const std::int64_t roomy = kPixels * 64 / (3 * JpegBounds::kMaxDecodePasses) + kPixels;
    EXPECT_TRUE(decode(usual, kPixels).has_value());
    EXPECT_FALSE(decode(costly, kPixels).has_value());
    const std::optional<Kv::Picture> allowed = decode(costly, roomy);
    ASSERT_TRUE(allowed.has_value());
    EXPECT_EQ(allowed->rgba, decode(usual, kPixels)->rgba);
    EXPECT_FALSE(decode(usual, kPixels - 1).has_value());
}
