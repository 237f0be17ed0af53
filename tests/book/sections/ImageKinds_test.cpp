// The book image kinds and the device-independent bitmap: sizes and pixels of files made by
// Python's imaging library, checked headers of malformed bitmaps, tinting, and the local
// copies and HTML pages through which the banner strip shows GIF and BMP images.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "book/sections/DibImage.h"
#include "book/sections/ImageBMP.h"
#include "book/sections/ImageGIF.h"
#include "book/sections/ImagePDF.h"
#include "support/core/V5R_Exception.h"
#include "support/online/Factory.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::RunProgram;
using varolis::testing::ScratchDir;

// Appends the low 16 bits of the value, low byte first, the byte order of BMP and GIF fields.
// Higher bits are dropped, so 0x12345 is written as 45 23.
void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// The low half goes before the high half, so 0x40000000 becomes 00 00 00 40. A negative size cast
// to unsigned keeps its bits: -2 is written as FE FF FF FF.
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Tells MakeBmp what to write. The defaults give a small file that loads, so a test names only the
// fields it changes, in the order of this declaration, as designated initialisers require. Nothing
// is checked for consistency, which lets a header promise more than the file holds.
struct BmpSpec {
    std::int32_t width = 3;
    std::int32_t height = 2;
    std::uint16_t bits = 24;
    // Zero stands for the full table of the bit depth, 256 entries for 8 bits.
    std::uint32_t coloursUsed = 0;
    std::uint32_t compression = 0;
    // 12 selects the short header with 16-bit sizes and three-byte table entries. Any other value
    // is simply written in front of the 40-byte layout.
    std::uint32_t headerSize = 40;
    // When false, the file begins directly with the information header.
    bool fileHeader = true;
    // Colour table entries written (0: as many as the header asks for).
    std::uint32_t tableEntries = 0;
    // Bytes of pixel data written (-1: all rows).
    std::int64_t pixelBytes = -1;
    // When not empty, the colour table and the rows written instead.
    std::string table;
    // Used only along with a table: if table is empty, MakeBmp ignores this and writes counting
    // bytes.
    std::string pixels;
};

// A bitmap file written by hand, pixel bytes counting up from 0.
std::string MakeBmp(const BmpSpec& spec) {
    std::string out;
    if (spec.fileHeader) {
        // File size, reserved bytes and pixel offset stay zero in this 14-byte header, so the
        // cases expected to load need a loader that finds the pixels behind the colour table
        // without that offset.
        out += "BM";
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
    }
    Put32(out, spec.headerSize);
    // This layout has no room for compression or coloursUsed, so neither reaches the header;
    // coloursUsed still decides how many table entries are written below.
    if (spec.headerSize == 12) {
        Put16(out, static_cast<std::uint32_t>(spec.width));
        Put16(out, static_cast<std::uint32_t>(spec.height));
        Put16(out, 1);
        Put16(out, spec.bits);
    } else {
        Put32(out, static_cast<std::uint32_t>(spec.width));
        Put32(out, static_cast<std::uint32_t>(spec.height));
        Put16(out, 1);
        Put16(out, spec.bits);
        Put32(out, spec.compression);
        // The image size and the two resolutions are left at zero. An uncompressed bitmap may do
        // so, and FourBitAndCoreHeaderPixels expects the loader to work out the image size itself.
        for (int i = 0; i < 3; ++i) Put32(out, 0);
        Put32(out, spec.coloursUsed);
        Put32(out, 0);
    }
    // A given table replaces all that is generated below: tableEntries and pixelBytes have no
    // effect, and the given pixels must bring their own row padding.
    if (!spec.table.empty()) return out + spec.table + spec.pixels;
    std::uint32_t entries = spec.tableEntries;
    // An explicit entry count wins, then the header's count, then two to the power of the depth,
    // which is 16 entries for 4 bits. Depths above 8 get no table of their own. HugeColourCount
    // has to set tableEntries, or this would write 0x40000000 entries.
    if (entries == 0)
        entries = spec.coloursUsed ? spec.coloursUsed : spec.bits <= 8 ? (1U << spec.bits) : 0;
    const int entrySize = spec.headerSize == 12 ? 3 : 4;
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Entry i: blue i, green 2i, red 3i (and a reserved byte).
        out += static_cast<char>(i);
        // The cast keeps the low byte, so later entries wrap: entry 100 has red 300 - 256 = 44.
        out += static_cast<char>(2 * i);
        out += static_cast<char>(3 * i);
        if (entrySize == 4) out += '\0';
    }
    // Counted in 64 bits, since 100000 x 100000 pixels of 24 bits take 30,000,000,000 bytes. A
    // negative height gives a negative count, and the loop below then writes no pixels.
    const std::int64_t rows =
        static_cast<std::int64_t>(KVF::DibImage::RowBytes(spec.width, spec.bits)) * spec.height;
    // Unless pixelBytes says otherwise, no more than 1 MiB of pixels is written, whatever size the
    // header claims.
    const std::int64_t count =
        spec.pixelBytes >= 0 ? spec.pixelBytes : std::min<std::int64_t>(rows, 1 << 20);
    // The bytes run on from row to row, padding included, and start again at 0 after 255. Expected
    // pixels can therefore be worked out from their place in the file.
    for (std::int64_t i = 0; i < count; ++i) out += static_cast<char>(i);
    return out;
}

// Makes just enough of a GIF for its size to be read: width and height follow the six signature
// bytes, and no picture data comes after. The explicit length of 11 keeps the zero bytes, at which
// the string would otherwise end.
std::string Gif(std::uint16_t width, std::uint16_t height) {
    std::string out = "GIF89a";
    Put16(out, width);
    Put16(out, height);
    out += std::string("\x80\x00\x00\xff\xff\xff\x00\x00\x00;", 11);
    return out;
}

// The Python interpreter with the imaging library, or empty.
std::string PythonWithPil() {
    // Only an exit status of zero counts, so an interpreter that lacks the library is passed over
    // for the next one.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        if (RunProgram({python, "-c", "import PIL"}) == 0) return python;
    }
    return {};
}

// Writes <mode>.bmp and <mode>.txt (width, height, then "r g b" per pixel, rows from the top)
// for every mode, and banner.gif of 468 x 60.
constexpr const char* kPilScript = R"(
import sys
from PIL import Image
out = sys.argv[1]
for mode, size in (("1", (13, 7)), ("L", (13, 7)), ("P", (9, 4)), ("RGB", (13, 7)),
                   ("RGBA", (5, 3)), ("RGB", (1, 1))):
    w, h = size
    rgb = Image.new("RGB", size)
    rgb.putdata([((x * 37 + y * 11) % 256, (x * 53) % 256, (y * 40 + x) % 256)
                 for y in range(h) for x in range(w)])
    if mode == "1":
        image = Image.new("1", size)
        image.putdata([255 if (x * y + x) % 3 else 0 for y in range(h) for x in range(w)])
    elif mode == "L":
        image = rgb.convert("L")
    elif mode == "P":
        image = rgb.convert("P", palette=Image.ADAPTIVE, colors=16)
    else:
        image = rgb.convert(mode)
    name = "%s/%s_%dx%d" % (out, mode, w, h)
    image.save(name + ".bmp")
    with open(name + ".txt", "w") as f:
        f.write("%d %d\n" % size)
        for p in image.convert("RGB").getdata():
            f.write("%d %d %d\n" % p)
Image.new("P", (468, 60)).save(out + "/banner.gif")
)";

// Gives each test a fresh directory and a platform object. The platform is declared last and so
// destroyed first, while the directory still exists.
class ImageKinds : public ::testing::Test {
protected:
    ScratchDir dir_;
    v5r::Factory_for_Windows platform_;
};

// Checks the loader against an independent writer: the script saves bitmaps of several modes and
// dumps their pixels as text, and each bitmap is then compared with the dump of the same name.
TEST_F(ImageKinds, SizesAndPixelsAgreeWithPil) {
    const std::string python = PythonWithPil();
    VAROLIS_REQUIRE_PEER(!python.empty(), "Python's imaging library (python3-pil)");
    const auto script = dir_.Write("make.py", kPilScript);
    ASSERT_EQ(RunProgram({python, script.string(), dir_.path().string()}), 0);
    int checked = 0;
    // The directory also holds the script, the dumps and banner.gif, so other extensions are
    // skipped.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        if (entry.path().extension() != ".bmp") continue;
        SCOPED_TRACE(entry.path().filename().string());
        // The extension is replaced on a copy of the path; the entry itself still names the
        // bitmap.
        std::ifstream dump(std::filesystem::path(entry.path()).replace_extension(".txt"));
        std::int32_t width = 0;
        std::int32_t height = 0;
        dump >> width >> height;
        KVF::DibImage image;
        ASSERT_EQ(image.Load(entry.path().string()), 1);
        ASSERT_EQ(image.GetWidth(), width);
        ASSERT_EQ(image.GetHeight(), height);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                int r = 0, g = 0, b = 0;
                // The dump is read strictly in sequence, so the loops must run as the script wrote
                // it: rows from the top, x within each row. ColourAt therefore has to count y from
                // the top too, though the file stores its bottom row first.
                dump >> r >> g >> b;
                const KVF::RgbColour pixel = image.ColourAt(x, y);
                ASSERT_EQ(pixel, (KVF::RgbColour{static_cast<std::uint8_t>(r),
                                                 static_cast<std::uint8_t>(g),
                                                 static_cast<std::uint8_t>(b)}))
                    << x << "," << y;
            }
        }
        // The book's image kind must report the same size as the bitmap class for the same file.
        Kv::ImageBMP bmp(entry.path().string(), "bmp");
        EXPECT_EQ(bmp.GetWidth(), width);
        EXPECT_EQ(bmp.GetHeight(), height);
        ++checked;
    }
    // The script's list has six entries, and their names include the size, so the two RGB images
    // do not overwrite each other. Without this count a directory with no bitmaps would pass.
    EXPECT_EQ(checked, 6);
    // The factor changes the shown size only: 468 x 60 pixels at 0.5 are shown as 234 x 30, while
    // the pixel size stays as stored.
    Kv::ImageGIF gif((dir_ / "banner.gif").string(), "gif", nullptr, 0.5);
    EXPECT_EQ(gif.GetPixelWidth(), 468);
    EXPECT_EQ(gif.GetPixelHeight(), 60);
    EXPECT_EQ(gif.GetWidth(), 234);
    EXPECT_EQ(gif.GetHeight(), 30);
}

// One bitmap and what becomes of it. Loading and measuring are separate results, because a file
// cut short behind good headers has a size but no usable pixels.
struct HeaderCase {
    const char* name;
    BmpSpec spec;
    bool loads;
    // The headers pass, so the size is measured, though the rest of the file may not.
    bool measured;
};

// Takes the directory and platform from ImageKinds and adds the parameter, so each case writes its
// x.bmp into a directory of its own.
class BitmapHeaders : public ImageKinds, public ::testing::WithParamInterface<HeaderCase> {};

// Tries both readers on the same bytes: DibImage needs the whole file, while ImageBMP only has to
// measure it and reports a width of 0 when the headers are refused.
TEST_P(BitmapHeaders, AreChecked) {
    const auto path = dir_.Write("x.bmp", MakeBmp(GetParam().spec)).string();
    KVF::DibImage image;
    EXPECT_EQ(image.Load(path), GetParam().loads ? 1 : 0);
    EXPECT_EQ(image.IsLoaded(), GetParam().loads);
    Kv::ImageBMP bmp(path, "x");
    EXPECT_EQ(bmp.GetPixelWidth(), GetParam().measured ? GetParam().spec.width : 0);
}

// Several cases aim at arithmetic that would overflow in 32 bits. 0x40000000 table entries of 4
// bytes make 2^32 bytes, which would wrap to 0, and a row of 0x7FFFFFFF pixels of 32 bits needs
// almost 8 GiB. The last two have sound headers but too few bytes: 100 of the 4800 pixel bytes
// that 40 rows of 120 need, and 10 of 256 table entries.
INSTANTIATE_TEST_SUITE_P(
    DibImage, BitmapHeaders,
    ::testing::Values(
        HeaderCase{"TrueColour", {}, true, true},
        HeaderCase{"BareInformationHeader", {.fileHeader = false}, true, true},
        HeaderCase{"CoreHeader", {.bits = 8, .headerSize = 12}, true, true},
        HeaderCase{"FourBits", {.width = 5, .bits = 4}, true, true},
        HeaderCase{"ThirtyTwoBits", {.bits = 32}, true, true},
        HeaderCase{"FewerColoursUsed", {.bits = 8, .coloursUsed = 3}, true, true},
        HeaderCase{"SixteenBits", {.bits = 16}, false, false},
        HeaderCase{"TwoBits", {.bits = 2}, false, false},
        HeaderCase{"NoBits", {.bits = 0}, false, false},
        HeaderCase{"TooManyColoursForOneBit", {.bits = 1, .coloursUsed = 3}, false, false},
        HeaderCase{"TooManyColoursForEightBits", {.bits = 8, .coloursUsed = 257}, false, false},
        HeaderCase{"HugeColourCount",
                   {.bits = 24, .coloursUsed = 0x40000000, .tableEntries = 1},
                   false,
                   false},
        HeaderCase{"Compressed", {.bits = 8, .compression = 1}, false, false},
        HeaderCase{"OtherHeaderSize", {.headerSize = 64}, false, false},
        HeaderCase{"ZeroWidth", {.width = 0}, false, false},
        HeaderCase{"TopDown", {.height = -2}, false, false},
        HeaderCase{"HugeSize", {.width = 100000, .height = 100000, .pixelBytes = 16}, false, false},
        HeaderCase{"WidestRow",
                   {.width = 0x7FFFFFFF, .height = 1, .bits = 32, .pixelBytes = 16},
                   false,
                   false},
        HeaderCase{"RowsMissing", {.width = 40, .height = 40, .pixelBytes = 100}, false, true},
        HeaderCase{
            "ColourTableMissing", {.bits = 8, .tableEntries = 10, .pixelBytes = 0}, false, true}),
    [](const auto& info) { return info.param.name; });

// Works out single pixels by hand from the counting bytes of MakeBmp, for two pixels to a byte and
// for the short header with its three-byte table entries.
TEST_F(ImageKinds, FourBitAndCoreHeaderPixels) {
    KVF::DibImage image;
    ASSERT_EQ(
        image.Load(dir_.Write("a.bmp", MakeBmp({.width = 3, .height = 2, .bits = 4})).string()), 1);
    // Bottom row first: bytes 0x00 0x01 (padded to 4), then 0x04 0x05: the top row is 0, 4, 0.
    EXPECT_EQ(image.ColourAt(1, 0), (KVF::RgbColour{12, 8, 4}));
    // The third pixel of the bottom row is the high half of byte 0x01, hence entry 0; reading the
    // low half would give entry 1.
    EXPECT_EQ(image.ColourAt(2, 1), (KVF::RgbColour{0, 0, 0}));
    // The high half of a byte is the left pixel; the low half of byte 0x05 is padding.
    EXPECT_EQ(image.ColourAt(2, 0), (KVF::RgbColour{0, 0, 0}));
    // The file says 0 for both the image size and the colours used. The loader fills them in: two
    // rows of 4 bytes make 8, and 4 bits make 16 colours.
    EXPECT_EQ(image.GetHeader().sizeImage, 8U);
    EXPECT_EQ(image.GetHeader().coloursUsed, 16U);
    ASSERT_EQ(image.Load(dir_.Write("c.bmp",
                                    MakeBmp({.width = 2, .height = 1, .bits = 8, .headerSize = 12}))
                             .string()),
              1);
    // Table entries of this header have no reserved byte. Pixel 1 is byte 0x01, entry 1, stored as
    // 1, 2, 3 in the order blue, green, red. Steps of four bytes would read 2, 3, 2 instead.
    EXPECT_EQ(image.GetColourTable().size(), 256U);
    EXPECT_EQ(image.ColourAt(1, 0), (KVF::RgbColour{3, 2, 1}));
    // A failed load must also drop the bitmap loaded before it, so that an object never shows the
    // old picture for a new path.
    EXPECT_EQ(image.Load((dir_ / "missing.bmp").string()), 0);
    EXPECT_FALSE(image.IsLoaded());
}

// Tint takes the light colour first and the dark one second. Greys move onto the ramp between
// them, white to the light end and black to the dark end, while other colours stay. The three
// parts cover pixels with their own colours, a colour table, and a table of two entries.
TEST_F(ImageKinds, TintingFollowsTheRamp) {
    const KVF::RgbColour white{255, 255, 255};
    const KVF::RgbColour blue{0, 0, 255};
    // 24 bits: white, black and red pixels, bottom-up in one row.
    const std::string bmp = MakeBmp({.width = 3, .height = 1, .pixelBytes = 0}) +
                            std::string("\xff\xff\xff\x00\x00\x00\x00\x00\xff\x00\x00\x00", 12);
    // This one object is loaded again for every part, so each Tint starts from the pixels of a
    // fresh file.
    KVF::DibImage image;
    ASSERT_EQ(image.Load(dir_.Write("t.bmp", bmp).string()), 1);
    EXPECT_EQ(image.Tint(white, blue), 1);
    EXPECT_EQ(image.ColourAt(0, 0), white);
    EXPECT_EQ(image.ColourAt(1, 0), blue);
    // Red is no grey, so the ramp does not touch it.
    EXPECT_EQ(image.ColourAt(2, 0), (KVF::RgbColour{255, 0, 0}));

    // 8 bits: a table of black, white, blue and mid grey; grey pixels take the nearest entry.
    const std::string indexed =
        MakeBmp({.width = 3,
                 .height = 1,
                 .bits = 8,
                 .coloursUsed = 4,
                 .table = std::string("\0\0\0\0\xff\xff\xff\0\xff\0\0\0\x80\x80\x80\0", 16),
                 .pixels = std::string("\0\x01\x03\0", 4)});
    // Here a pixel can only take a colour the table has. Black turns into blue because blue is
    // entry 2.
    ASSERT_EQ(image.Load(dir_.Write("i.bmp", indexed).string()), 1);
    EXPECT_EQ(image.Tint(white, blue), 1);
    EXPECT_EQ(image.ColourAt(0, 0), blue);
    EXPECT_EQ(image.ColourAt(1, 0), white);
    // Grey 128 lies at about {128, 128, 255} on the ramp. The grey entry misses that by 127 in one
    // channel, while white and blue each miss it by about as much in two, so the pixel stays grey.
    EXPECT_EQ(image.ColourAt(2, 0), (KVF::RgbColour{128, 128, 128}));

    // Two colours: the black entry becomes the dark colour.
    const std::string pixels("\x0f\0\0\0", 4);
    // Eight pixels of one bit fill one byte, and three more pad the row to four. The header's zero
    // colour count means two entries, which the given table supplies.
    const std::string blackFirst = MakeBmp({.width = 8,
                                            .height = 1,
                                            .bits = 1,
                                            .table = std::string("\0\0\0\0\xff\xff\xff\0", 8),
                                            .pixels = pixels});
    // The same picture data with the table turned round shows that the entry to replace is chosen
    // by its colour and not by its position.
    const std::string whiteFirst = MakeBmp({.width = 8,
                                            .height = 1,
                                            .bits = 1,
                                            .table = std::string("\xff\xff\xff\0\0\0\0\0", 8),
                                            .pixels = pixels});
    const KVF::RgbColour red{255, 0, 0};
    // The palette is compared rather than the pixels: for two colours the table itself is changed
    // and keeps its order.
    ASSERT_EQ(image.Load(dir_.Write("m.bmp", blackFirst).string()), 1);
    EXPECT_EQ(image.Tint(white, red), 1);
    EXPECT_EQ(image.GetPalette(), (std::vector<KVF::RgbColour>{red, white}));
    ASSERT_EQ(image.Load(dir_.Write("m.bmp", whiteFirst).string()), 1);
    EXPECT_EQ(image.Tint(white, red), 1);
    EXPECT_EQ(image.GetPalette(), (std::vector<KVF::RgbColour>{white, red}));

    // A bitmap of 4 bits loads but cannot be tinted, which Tint reports by returning 0.
    ASSERT_EQ(image.Load(dir_.Write("f.bmp", MakeBmp({.bits = 4})).string()), 1);
    EXPECT_EQ(image.Tint(white, red), 0);
}

// Covers where the shown size comes from: the file's pixels, the pixels times a factor, or a size
// given by the caller.
TEST_F(ImageKinds, GifSizesAndFactors) {
    const std::string path = dir_.Write("b.gif", Gif(468, 60)).string();
    Kv::ImageGIF scaled(path, "b", nullptr, 0.5);
    EXPECT_EQ(scaled.GetWidth(), 234);
    EXPECT_EQ(scaled.GetHeight(), 30);
    Kv::ImageGIF plain(path, "b");
    EXPECT_EQ(plain.GetWidth(), 468);
    EXPECT_EQ(plain.GetHeight(), 60);
    // A width given by the caller wins over the file's, yet the pixel size is still the one read
    // from the file.
    Kv::ImageGIF given(path, "b", "http://x/", {0, 0, 0}, true, nullptr, 100, 20);
    EXPECT_EQ(given.GetWidth(), 100);
    EXPECT_EQ(given.GetPixelWidth(), 468);
    // 468 times 1e300 fits no integer, and converting such a value directly is undefined in C++,
    // so the result has to be held at the largest 32-bit value.
    Kv::ImageGIF huge(path, "b", nullptr, 1e300);
    EXPECT_EQ(huge.GetWidth(), std::numeric_limits<std::int32_t>::max());

    const std::string later = (dir_ / "later.gif").string();
    // A size of 0 from a file that is not there must not be remembered: once the file is written,
    // the same object has to read 10 x 20.
    Kv::ImageGIF missing(later, "l");
    EXPECT_EQ(missing.GetPixelWidth(), 0);
    dir_.Write("later.gif", Gif(10, 20));
    EXPECT_EQ(missing.GetPixelWidth(), 10);
    EXPECT_EQ(missing.GetPixelHeight(), 20);
    // The bytes decide and not the extension: a file without the GIF signature has no size.
    Kv::ImageGIF notGif(dir_.Write("png.gif", "\x89PNG\r\n\x1a\n....").string(), "p");
    EXPECT_EQ(notGif.GetPixelWidth(), 0);
}

// The file is stored as B.GIF but the first image asks for b.gif, so finding it must not depend on
// case. Both images are given the same page file, which each call of GetDisplayFile fills anew.
TEST_F(ImageKinds, DisplayFilesAreLocalCopiesShownByHtmlPages) {
    const std::string gifBytes = Gif(468, 60);
    const std::string path = dir_.Write("B.GIF", gifBytes).string();
    std::shared_ptr<v5r::TempFile> page = platform_.CreateTempFile("pg", ".html");
    Kv::ImageGIF first((dir_ / "b.gif").string(), "b", page, 0.5);
    Kv::ImageGIF second(path, "b", page, 0.5);
    // Asking for the width makes the first image read its size, and that is why its page can state
    // one.
    EXPECT_EQ(first.GetWidth(), 234);
    const std::string html = first.GetDisplayFile();
    EXPECT_EQ(html, page->GetName());
    // The text is kept now, because the second image writes over this page a few lines down.
    const std::string text = ScratchDir::Read(html);
    // The second image shares the page and, its size not read yet, shows no size.
    EXPECT_EQ(second.GetDisplayFile(), html);
    EXPECT_EQ(ScratchDir::Read(html).find("width=\"234\""), std::string::npos);
    const auto src = text.find("file:\\\\\\");
    ASSERT_NE(src, std::string::npos) << text;
    // The marker is eight characters long, "file:" and three backslashes. The path after it runs
    // up to the quote that closes the attribute.
    const std::string copy = text.substr(src + 8, text.find('"', src) - src - 8);
    EXPECT_TRUE(copy.ends_with(".gif")) << copy;
    // The page must point at a full copy with the original's bytes, under a lower-case extension
    // whatever the case of the source.
    EXPECT_EQ(ScratchDir::Read(copy), gifBytes);
    EXPECT_NE(text.find("width=\"234\" height=\"30\""), std::string::npos) << text;

    // A bitmap makes its own page here, as none is handed in. Its size was never asked for, so the
    // tag ends right after the border.
    const std::string bmpBytes = MakeBmp({});
    Kv::ImageBMP bmp(dir_.Write("a.bmp", bmpBytes).string(), "a");
    const std::string source = bmp.GetSourceFile();
    EXPECT_TRUE(source.ends_with(".bmp"));
    EXPECT_EQ(ScratchDir::Read(source), bmpBytes);
    const std::string bmpPage = ScratchDir::Read(bmp.GetDisplayFile());
    EXPECT_NE(bmpPage.find(".bmp\" border=\"0\">"), std::string::npos) << bmpPage;

    // With no file to copy there is nothing to show, and the call throws instead of returning a
    // page with a dead link.
    Kv::ImageBMP gone((dir_ / "gone.bmp").string(), "g");
    EXPECT_THROW(gone.GetDisplayFile(), V5R_EXCEPTION);
}

}  // namespace

namespace {

using varolis::testing::RunTool;
using varolis::testing::ShellQuote;

// A PDF of `pages` pages of the given size in points, written by ghostscript.
std::string GhostscriptPdf(const ScratchDir& dir, const std::string& name, int width, int height,
                           int pages) {
    // Each showpage ends one blank page, so the loop sets the page count. The program text starts
    // with a blank and can follow -c directly.
    const std::string path = (dir / name).string();
    std::string program;
    for (int i = 0; i < pages; ++i) program += " showpage";
    RunTool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=" +
            std::to_string(width) + " -dDEVICEHEIGHTPOINTS=" + std::to_string(height) + " -o " +
            ShellQuote(path) + " -c" + program);
    return path;
}

// The value of a pdfinfo line, without the blanks before it.
std::string InfoField(const std::string& info, const std::string& name) {
    // The first line that starts with the name wins, so the name should include its colon: "Page"
    // alone would also match "Pages:". The line must hold a value; a name that is not found gives
    // an empty string.
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(name)) continue;
        return line.substr(line.find_first_not_of(' ', name.size()));
    }
    return {};
}

// Sizes of a cover are taken in points, one to a unit, and are not cut down for a wide page.
TEST_F(ImageKinds, PdfCoverSizeAndExportAsPdf) {
    Kv::ImagePDF cover(GhostscriptPdf(dir_, "cover.pdf", 612, 792, 2), "Cover");
    EXPECT_EQ(cover.GetKind(), Kv::Image::kPdfCover);
    EXPECT_EQ(cover.GetWidth(), 612);
    EXPECT_EQ(cover.GetHeight(), 792);
    Kv::ImagePDF wide(GhostscriptPdf(dir_, "wide.pdf", 1300, 500, 1), "Wide");
    EXPECT_EQ(wide.GetWidth(), 1300);

    // The source has two pages but the export holds only the cover. The name lacks an extension,
    // so ".pdf" is added.
    cover.ExportAsPdf((dir_ / "plain").string());
    const std::string info = RunTool("pdfinfo " + ShellQuote((dir_ / "plain.pdf").string()));
    EXPECT_EQ(InfoField(info, "Pages:"), "1") << info;
    EXPECT_TRUE(InfoField(info, "Page size:").starts_with("612 x 792 pts")) << info;
    // An extension in capitals counts as present, so no second one is added.
    cover.ExportAsPdf((dir_ / "UPPER.PDF").string());
    EXPECT_TRUE(std::filesystem::exists(dir_ / "UPPER.PDF"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "UPPER.PDF.pdf"));
    RunTool("qpdf --check " + ShellQuote((dir_ / "UPPER.PDF").string()));

    // A missing file measures 0 without complaint, but exporting it throws.
    Kv::ImagePDF missing((dir_ / "none.pdf").string(), "None");
    EXPECT_EQ(missing.GetWidth(), 0);
    EXPECT_THROW(missing.ExportAsPdf((dir_ / "out").string()), V5R_EXCEPTION);
}

// A letter page whose top quarter ghostscript fills red, drawn into boxes of either proportion:
// the picture fills the box's tighter side and keeps the page's proportions, red at the top and
// white at the bottom, every pixel opaque. A wide page fills a box's width; the other kinds
// draw none, and a cover that cannot be opened throws.
TEST_F(ImageKinds, PdfCoverDrawsToFitABox) {
    const std::string path = (dir_ / "red-top.pdf").string();
    // PDF coordinates start at the bottom, so the rectangle from y = 594 with height 198 reaches
    // the top edge at 792 and covers a quarter of the page.
    RunTool(
        "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dFIXEDMEDIA "
        "-dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 -o " +
        ShellQuote(path) + " -c '1 0 0 setrgbcolor 0 594 612 198 rectfill showpage'");
    Kv::ImagePDF cover(path, "Cover");
    Kv::ImagePDF wide(GhostscriptPdf(dir_, "wide.pdf", 1300, 500, 1), "Wide");
    // The smaller of the two scales decides, and the other side is rounded to the nearest pixel:
    // 612 x 100 / 792 = 77.3 gives 77, 612 x 50 / 792 = 38.6 gives 39, and 500 x 100 / 1300 = 38.5
    // less a little gives 38.
    const struct {
        Kv::ImagePDF& image;
        std::int32_t boxWidth, boxHeight, width, height;
    } kBoxes[] = {{cover, 100, 100, 77, 100},
                  {cover, 200, 50, 39, 50},
                  {cover, 612, 792, 612, 792},
                  {wide, 100, 100, 100, 38}};
    // Each channel may be off by up to 8, so small rounding differences in drawing do not fail the
    // test.
    const auto near = [](const std::uint8_t* pixel, std::array<int, 4> rgba) {
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            if (std::abs(pixel[i] - rgba[i]) > 8) return false;
        }
        return true;
    };
    for (const auto& box : kBoxes) {
        SCOPED_TRACE(std::to_string(box.boxWidth) + " x " + std::to_string(box.boxHeight));
        const std::optional<Kv::Picture> picture =
            box.image.RenderPicture(box.boxWidth, box.boxHeight);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->width, box.width);
        EXPECT_EQ(picture->height, box.height);
        // Four bytes per pixel and no padding between rows. This has to hold before the checks
        // below index into the data.
        ASSERT_EQ(picture->rgba.size(), static_cast<std::size_t>(picture->width) *
                                            static_cast<std::size_t>(picture->height) * 4);
        // Starts at the alpha byte of the first pixel and steps from one pixel to the next.
        for (std::size_t at = 3; at < picture->rgba.size(); at += 4) {
            ASSERT_EQ(picture->rgba[at], 255) << "pixel " << at / 4;
        }
        const auto pixel = [&](std::int32_t x, std::int32_t y) {
            return picture->rgba.data() + (static_cast<std::size_t>(y) * picture->width + x) * 4;
        };
        // The table holds references, so comparing addresses tells which document a box belongs
        // to; only the cover has the red band.
        const bool redTop = &box.image == &cover;
        // Samples lie one row inside the edge, clear of blending at the border. Even at a height
        // of 50 the red band is about 12 rows deep, so row 1 is well within it.
        EXPECT_TRUE(near(pixel(picture->width / 2, 1),
                         redTop ? std::array{255, 0, 0, 255} : std::array{255, 255, 255, 255}));
        EXPECT_TRUE(near(pixel(picture->width / 2, picture->height - 2), {255, 255, 255, 255}));
    }

    // A kind that draws no picture answers with an empty optional even though its file is missing;
    // only the cover has to open the file, and so throws.
    Kv::ImageGIF gif((dir_ / "none.gif").string(), "gif");
    EXPECT_FALSE(gif.RenderPicture(100, 100).has_value());
    Kv::ImagePDF missing((dir_ / "none.pdf").string(), "None");
    EXPECT_THROW(missing.RenderPicture(100, 100), V5R_EXCEPTION);
}

}  // namespace
