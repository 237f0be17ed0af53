// Decoded images against public tools: samples of every depth and colour space compared with
// what pdfimages extracts from the same file, JPEG files read back by djpeg, GIF files read
// back by giftopnm (netpbm), and writes that fail leaving nothing behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "pdf/content/engine/PdfCmd_Do.h"
#include "pdf/content/color/PdfColorSpace_Indexed.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/document/PdfDirectObj.h"
#include "tests/testing/FileSizeLimit.h"
#include "tests/pdf/content/ContentPage.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/NullDevice.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace images = varolis::testing::images;
using varolis::testing::ContentPage;
using varolis::testing::FileSizeLimit;
using varolis::testing::NullDevice;
using varolis::testing::ScratchDir;


// A PNM picture as 8-bit RGB: grey is repeated, and a bilevel picture's 1 is the first colour
// (black unless given), its 0 the second (white).
std::vector<std::uint8_t> AsRGB(const images::Pnm& picture, PdfRGB one = {0, 0, 0},
                                PdfRGB zero = {255, 255, 255}) {
    std::vector<std::uint8_t> rgb;
    const std::size_t rowBytes = (static_cast<std::size_t>(picture.width) + 7) / 8;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * picture.width + x);
            if (picture.channels == 3) {
                rgb.insert(rgb.end(), &picture.samples[at * 3], &picture.samples[at * 3] + 3);
                continue;
            }
            if (picture.channels == 1) {
                rgb.insert(rgb.end(),
                           {picture.samples[at], picture.samples[at], picture.samples[at]});
                continue;
            }
            const bool set = (picture.samples[static_cast<std::size_t>(y) * rowBytes +
                                              static_cast<std::size_t>(x) / 8] >>
                              (7 - x % 8)) &
                             1;
            const PdfRGB colour = set ? one : zero;
            rgb.insert(rgb.end(), {colour.red, colour.green, colour.blue});
        }
    }
    return rgb;
}

// A GIF file's pixels as a PNM picture, through giftopnm.
images::Pnm ReadGif(const std::filesystem::path& file) {
    const std::filesystem::path pnm = file.string() + ".pnm";
    if (!images::RunTool("giftopnm " + images::Quote(file) + " > " + images::Quote(pnm) +
                         " 2>/dev/null"))
        return {};
    return images::ReadPnm(pnm);
}

std::string Deterministic(std::size_t bytes, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(bytes, '\0');
    for (char& c : out) c = static_cast<char>(random() & 0xff);
    return out;
}

// One image fixture: its dictionary entries and enough sample bytes for its size.
struct Fixture {
    const char* name;
    std::string dictionary;
    std::size_t bytes;
    int tolerance;
    // pdfimages writes a 1-bit indexed image as a bilevel picture of its indexes: the palette
    // colours of its 1 and its 0.
    PdfRGB one = {0, 0, 0};
    PdfRGB zero = {255, 255, 255};
};

// Every depth and colour space, each image of 7 by 5 pixels so that rows end inside a byte.
std::vector<Fixture> Fixtures() {
    const std::string size = "/Subtype /Image /Width 7 /Height 5 ";
    return {
        {"gray1", size + "/BitsPerComponent 1 /ColorSpace /DeviceGray", 5, 0},
        {"gray2", size + "/BitsPerComponent 2 /ColorSpace /DeviceGray", 10, 0},
        {"gray4", size + "/BitsPerComponent 4 /ColorSpace /DeviceGray", 20, 0},
        {"gray8", size + "/BitsPerComponent 8 /ColorSpace /DeviceGray", 35, 0},
        {"gray16", size + "/BitsPerComponent 16 /ColorSpace /DeviceGray", 70, 1},
        {"rgb8", size + "/BitsPerComponent 8 /ColorSpace /DeviceRGB", 105, 0},
        {"rgb16", size + "/BitsPerComponent 16 /ColorSpace /DeviceRGB", 210, 1},
        {"indexed1",
         size + "/BitsPerComponent 1 /ColorSpace [/Indexed /DeviceRGB 1 <ff8000 0040c0>]",
         5,
         0,
         {0, 64, 192},
         {255, 128, 0}},
        {"indexed2",
         size + "/BitsPerComponent 2 /ColorSpace [/Indexed /DeviceRGB 3 <ff0000 00ff00 0000ff "
                "808080>]",
         10, 0},
        {"indexed4",
         size + "/BitsPerComponent 4 /ColorSpace [/Indexed /DeviceGray 15 "
                "<00112233445566778899aabbccddeeff>]",
         20, 0},
        {"indexed8", size + "/BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 255 20 0 R]", 35,
         0},
        {"separation",
         size + "/BitsPerComponent 8 /ColorSpace [/Separation /Spot /DeviceRGB << /FunctionType 2 "
                "/Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>]",
         35, 2},
        {"devicen",
         size + "/BitsPerComponent 8 /ColorSpace [/DeviceN [/Spot] /DeviceRGB << /FunctionType 2 "
                "/Domain [0 1] /C0 [1 1 1] /C1 [0 0.5 1] /N 1 >>]",
         35, 2},
        {"iccbased", size + "/BitsPerComponent 8 /ColorSpace [/ICCBased 21 0 R]", 105, 0},
        {"decoded", size + "/BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [1 0]", 35, 1},
    };
}

// Our samples of each image agree with the PNG that pdfimages writes of it.
TEST(PdfImageCrossCheck, SamplesAgreeWithPdfimages) {
    VAROLIS_REQUIRE_PROGRAMS("pdfimages");
    const std::vector<Fixture> fixtures = Fixtures();
    std::string content;
    std::string names;
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        content +=
            "q 7 0 0 5 " + std::to_string(i * 8) + " 0 cm /Im" + std::to_string(i) + " Do Q\n";
        names += "/Im" + std::to_string(i) + " " + std::to_string(30 + i) + " 0 R ";
    }
    ContentPage page(content, "/XObject << " + names + ">>");
    page.fixture().AddStream(20, "", Deterministic(768, 99));
    page.fixture().AddStream(21, "/N 3 /Alternate /DeviceRGB", "not a profile");
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        page.fixture().AddStream(static_cast<int>(30 + i), fixtures[i].dictionary,
                                 Deterministic(fixtures[i].bytes, static_cast<unsigned>(i + 1)));
    }
    ASSERT_TRUE(page.Open());
    page.Render();
    ScratchDir scratch;
    ASSERT_TRUE(images::RunTool("pdfimages " + images::Quote(page.path()) + " " +
                                images::Quote(scratch / "im") + " 2>/dev/null"));
    std::vector<PdfCmd_Do*> commands;
    for (auto& command : *page.device().GetCommands()) {
        if (auto* draw = dynamic_cast<PdfCmd_Do*>(command.get())) commands.push_back(draw);
    }
    ASSERT_EQ(commands.size(), fixtures.size());
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        SCOPED_TRACE(fixtures[i].name);
        std::filesystem::path file;
        for (const char* extension : {".ppm", ".pgm", ".pbm"}) {
            char name[32];
            std::snprintf(name, sizeof name, "im-%03zu%s", i, extension);
            if (std::filesystem::exists(scratch / name)) file = scratch / name;
        }
        ASSERT_FALSE(file.empty());
        const images::Pnm picture = images::ReadPnm(file);
        const std::vector<std::uint8_t> theirs = AsRGB(picture, fixtures[i].one, fixtures[i].zero);
        PdfImage* ours = commands[i]->GetImage();
        ASSERT_NE(ours, nullptr);
        ASSERT_EQ(picture.width, 7);
        ASSERT_EQ(picture.height, 5);
        ours->ReleaseRGB();
        int worst = 0;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const PdfRGB pixel = ours->GetPixel(x, y);
                const std::uint8_t* other = &theirs[static_cast<std::size_t>((y * 7 + x) * 3)];
                worst =
                    std::max({worst, std::abs(pixel.red - other[0]),
                              std::abs(pixel.green - other[1]), std::abs(pixel.blue - other[2])});
            }
        }
        EXPECT_LE(worst, fixtures[i].tolerance);
    }
}

// CMYK samples are compared as they are, with the CMYK TIFF that pdfimages writes: the
// program's conversion of CMYK to RGB is its own and differs from poppler's.
TEST(PdfImageCrossCheck, CmykSamplesAgreeWithPdfimages) {
    VAROLIS_REQUIRE_PROGRAMS("pdfimages", "tiffcp");
    ContentPage page("q 7 0 0 5 0 0 cm /Im0 Do Q", "/XObject << /Im0 10 0 R >>");
    const std::string samples = Deterministic(140, 5);
    page.fixture().AddStream(
        10, "/Subtype /Image /Width 7 /Height 5 /BitsPerComponent 8 /ColorSpace /DeviceCMYK",
        samples);
    ASSERT_TRUE(page.Open());
    page.Render();
    ScratchDir scratch;
    ASSERT_TRUE(images::RunTool("pdfimages -tiff " + images::Quote(page.path()) + " " +
                                images::Quote(scratch / "im") + " 2>/dev/null"));
    ASSERT_TRUE(images::RunTool("tiffcp -c none -r 5 " + images::Quote(scratch / "im-000.tif") +
                                " " + images::Quote(scratch / "strip.tif")));
    const images::Tiff theirs = images::ReadTiff(scratch / "strip.tif");
    PdfCmd_Do* draw = nullptr;
    for (auto& command : *page.device().GetCommands()) {
        if (auto* found = dynamic_cast<PdfCmd_Do*>(command.get())) draw = found;
    }
    ASSERT_TRUE(draw && draw->GetImage());
    const PdfImage& ours = *draw->GetImage();
    ASSERT_EQ(ours.GetSampleSize(), theirs.data.size());
    EXPECT_TRUE(std::equal(theirs.data.begin(), theirs.data.end(), ours.GetSamples()));
}

// An image of one picture's samples: colour or grey at 8 bits.
struct Picture {
    explicit Picture(const std::string& dictionary, std::string data) : samples(std::move(data)) {
        object.Parse(dictionary);
        image.Init(&device, &object, samples);
    }
    NullDevice device;
    PdfDirectObj object;
    std::string samples;
    PdfImage image;
};

Picture Drawn(int width, int height, int channels) {
    const images::Pnm picture = images::DrawPicture(width, height, channels);
    const std::string space = channels == 3 ? "/DeviceRGB" : "/DeviceGray";
    return Picture("<< /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
                       " /BitsPerComponent 8 /ColorSpace " + space + " >>",
                   std::string(picture.samples.begin(), picture.samples.end()));
}

// The first value of the first quantisation table: libjpeg scales the standard table's 16 by
// the quality (5000 / q below 50, else 200 - 2q, in percent).
int FirstQuantiser(const images::Bytes& jpeg) {
    for (std::size_t i = 0; i + 5 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xdb) return jpeg[i + 5];
    }
    return -1;
}

int ExpectedQuantiser(int quality) {
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    return std::clamp((16 * scale + 50) / 100, 1, 255);
}

// The JPEG file decodes at the image's size, close to its samples, with the requested density
// and the quantisation of the requested quality.
TEST(PdfImageWriteJPEG, DecodesAtSizeAndQuality) {
    VAROLIS_REQUIRE_PROGRAMS("djpeg", "cjpeg");
    ScratchDir scratch;
    for (int channels : {1, 3}) {
        for (int quality : {30, 90}) {
            SCOPED_TRACE(std::to_string(channels) + " channels at quality " +
                         std::to_string(quality));
            Picture picture = Drawn(40, 30, channels);
            const std::filesystem::path jpeg = scratch / ("out" + std::to_string(channels) + "_" +
                                                          std::to_string(quality) + ".jpg");
            ASSERT_EQ(picture.image.WriteJPEG(jpeg.string(), 150, quality, false), 1);
            const images::Bytes bytes = images::ReadFile(jpeg);
            ASSERT_GT(bytes.size(), 20u);
            // JFIF: density unit 1 (dots per inch) and 150 both ways.
            EXPECT_EQ(bytes[13], 1);
            EXPECT_EQ(bytes[14] * 256 + bytes[15], 150);
            ASSERT_TRUE(images::RunTool("djpeg -pnm -outfile " +
                                        images::Quote(scratch / "back.pnm") + " " +
                                        images::Quote(jpeg)));
            const images::Pnm back = images::ReadPnm(scratch / "back.pnm");
            ASSERT_EQ(back.width, 40);
            ASSERT_EQ(back.height, 30);
            ASSERT_EQ(back.channels, channels);
            // cjpeg compresses the same samples at the same quality to the same pixels.
            images::Pnm source;
            source.width = 40;
            source.height = 30;
            source.channels = channels;
            source.samples.assign(picture.samples.begin(), picture.samples.end());
            images::WritePnm(scratch / "source.pnm", source);
            ASSERT_TRUE(images::RunTool("cjpeg -quality " + std::to_string(quality) + " -outfile " +
                                        images::Quote(scratch / "reference.jpg") + " " +
                                        images::Quote(scratch / "source.pnm")));
            ASSERT_TRUE(images::RunTool("djpeg -pnm -outfile " +
                                        images::Quote(scratch / "reference.pnm") + " " +
                                        images::Quote(scratch / "reference.jpg")));
            EXPECT_TRUE(images::ReadPnm(scratch / "reference.pnm").samples == back.samples);
            EXPECT_EQ(FirstQuantiser(bytes), ExpectedQuantiser(quality));
        }
    }
    Picture noDensity = Drawn(8, 8, 3);
    ASSERT_EQ(noDensity.image.WriteJPEG((scratch / "plain.jpg").string(), -1, 75, false), 1);
    const images::Bytes plain = images::ReadFile(scratch / "plain.jpg");
    EXPECT_EQ(plain[13], 0);
    EXPECT_EQ(plain[14] * 256 + plain[15], 1);
}

// A colour space JPEG cannot hold answers 0 and writes nothing.
TEST(PdfImageWriteJPEG, IndexedImagesAreNotWritten) {
    ScratchDir scratch;
    Picture picture(
        "<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 1 "
        "<ff000000ff00>] >>",
        "\x00\x01");
    EXPECT_EQ(picture.image.WriteJPEG((scratch / "indexed.jpg").string(), -1, 75, false), 0);
    EXPECT_FALSE(std::filesystem::exists(scratch / "indexed.jpg"));
}

// A file that cannot be created or cannot be written whole answers 0 and leaves no file, not
// even a partial one, under the target's name (an older file there stays as it was).
TEST(PdfImageWriteFiles, FailedWritesLeaveNoPartialFile) {
    ScratchDir scratch;
    Picture picture = Drawn(64, 64, 3);
    const std::filesystem::path missing = scratch / "no such folder" / "out";
    EXPECT_EQ(picture.image.WriteJPEG(missing.string() + ".jpg", -1, 90, false), 0);
    EXPECT_EQ(picture.image.WriteGIF(missing.string() + ".gif", nullptr, false), 0);
    EXPECT_FALSE(std::filesystem::exists(scratch / "no such folder"));

    const std::filesystem::path jpeg = scratch / "full.jpg";
    const std::filesystem::path gif = scratch / "full.gif";
    images::WriteFile(gif, images::Bytes{'o', 'l', 'd'});
    {
        FileSizeLimit limit(512);
        EXPECT_EQ(picture.image.WriteJPEG(jpeg.string(), -1, 90, false), 0);
        EXPECT_EQ(picture.image.WriteGIF(gif.string(), nullptr, false), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(jpeg));
    EXPECT_EQ(images::ReadFile(gif), (images::Bytes{'o', 'l', 'd'}));
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
        // Neither a part file nor a work file (".NAME.XXXXXX.tmp") of the writers is left.
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos)
            << entry.path();
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << entry.path();
    }
}

// Pixels of noise in 200 colours (bit 0 clear, so the palette holds them exactly): the LZW data
// outgrow the W × H × 1.01 estimate, and the GIF shows rows 2 to the last exactly.
TEST(PdfImageWriteGIF, NoisyPicturesDecodeToTheirPixels) {
    VAROLIS_REQUIRE_PROGRAMS("giftopnm");
    const int width = 97;
    const int height = 53;
    std::mt19937 random(7);
    std::vector<std::uint8_t> colours;
    for (int i = 0; i < 200; ++i) {
        for (int k = 0; k < 3; ++k) colours.push_back(static_cast<std::uint8_t>(random() & 0xfe));
    }
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < width * height; ++i) {
        const std::size_t pick = (random() % 200) * 3;
        rgb.insert(rgb.end(), colours.begin() + static_cast<std::ptrdiff_t>(pick),
                   colours.begin() + static_cast<std::ptrdiff_t>(pick + 3));
    }
    NullDevice device;
    PdfImage image;
    image.InitFromRGB(&device, rgb.data(), width, height);
    ScratchDir scratch;
    const std::filesystem::path gif = scratch / "noise.gif";
    ASSERT_EQ(image.WriteGIF(gif.string(), nullptr, false), 1);
    const std::size_t headers = 13 + 10 + 768 + 1;
    EXPECT_GT(images::ReadFile(gif).size() - headers,
              static_cast<std::size_t>(width * (height - 2) * 1.01 + 8));
    const images::Pnm back = ReadGif(gif);
    ASSERT_EQ(back.width, width);
    ASSERT_EQ(back.height, height - 2);
    const std::vector<std::uint8_t> expected(rgb.begin() + width * 2 * 3, rgb.end());
    EXPECT_TRUE(back.samples == expected);
}

// Pictures of one or two rows give a GIF one row high holding their first row.
TEST(PdfImageWriteGIF, OneAndTwoRowPictures) {
    VAROLIS_REQUIRE_PROGRAMS("giftopnm");
    for (int rows : {1, 2, 3}) {
        SCOPED_TRACE(rows);
        std::vector<std::uint8_t> rgb;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < 5; ++x)
                rgb.insert(rgb.end(), {static_cast<std::uint8_t>(y * 100),
                                       static_cast<std::uint8_t>(x * 40), 8});
        }
        NullDevice device;
        PdfImage image;
        image.InitFromRGB(&device, rgb.data(), 5, rows);
        ScratchDir scratch;
        ASSERT_EQ(image.WriteGIF((scratch / "rows.gif").string(), nullptr, false), 1);
        const images::Bytes bytes = images::ReadFile(scratch / "rows.gif");
        EXPECT_EQ(bytes[8] + bytes[9] * 256, 1);
        const images::Pnm back = ReadGif(scratch / "rows.gif");
        ASSERT_EQ(back.height, 1);
        const std::size_t first = rows >= 3 ? 2 : 0;
        EXPECT_TRUE(std::equal(back.samples.begin(), back.samples.end(),
                               rgb.begin() + static_cast<std::ptrdiff_t>(first * 15)));
    }
}

}  // namespace
