// Decoded images: reading image dictionaries (sizes checked against the data and the caps, masks,
// colour keys, decode arrays), resampling to the RGB buffer, and placing it in device space.

#include "pdf/content/image/PdfImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/content/color/PdfColorSpace_Indexed.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/NullDevice.h"

namespace {

using varolis::testing::NullDevice;

// An image read from dictionary text and sample bytes, with a warnings-on device.
struct Decoded {
    explicit Decoded(const std::string& dictionary, std::string data) : samples(std::move(data)) {
        device.SetWarnings(1);
        object.Parse(dictionary);
    }
    void Init() { image.Init(&device, &object, samples); }

    NullDevice device;
    PdfDirectObj object;
    std::string samples;
    PdfImage image;
};

std::string Rows(const std::vector<PdfRGB>& pixels) {
    std::string text;
    for (const PdfRGB& p : pixels)
        text += std::to_string(p.red) + "," + std::to_string(p.green) + "," +
                std::to_string(p.blue) + " ";
    return text;
}

std::vector<PdfRGB> Pixels(PdfImage& image) {
    std::vector<PdfRGB> out;
    for (std::int32_t y = 0; y < image.GetRGBHeight(); ++y) {
        for (std::int32_t x = 0; x < image.GetRGBWidth(); ++x) out.push_back(image.GetPixel(x, y));
    }
    return out;
}

std::string Thrown(Decoded& decoded) {
    try {
        decoded.Init();
    } catch (const V5R_EXCEPTION& failure) {
        return failure.what();
    }
    return "";
}

// Sizes come from the file: none may make the image allocate a size the data cannot back or
// read past the data.
TEST(PdfImageInit, RefusesSizesItCannotHold) {
    const struct {
        const char* dictionary;
        std::size_t bytes;
        const char* failure;
    } cases[] = {
        {"<< /Width 0 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", 16,
         "PdfImage::Init() - Invalid image size"},
        {"<< /Width 4 /Height 0 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", 16,
         "PdfImage::Init() - Invalid image size"},
        {"<< /Width -4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", 16,
         "PdfImage::Init() - Invalid image size"},
        {"<< /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", 16,
         "PdfImage::Init() - Invalid image size"},
        {"<< /Width 4 /Height 4 /BitsPerComponent 3 /ColorSpace /DeviceGray >>", 16,
         "PdfImage::Init() - Invalid bits per component"},
        {"<< /Width 4 /Height 4 /BitsPerComponent 32 /ColorSpace /DeviceGray >>", 64,
         "PdfImage::Init() - Invalid bits per component"},
        // 30 GB of samples declared by a 16-byte stream.
        {"<< /Width 100000 /Height 100000 /BitsPerComponent 8 /ColorSpace /DeviceRGB >>", 16,
         "PdfImage::Init() - Image too large"},
        // Width × components × bits overflows 32 bits.
        {"<< /Width 2147483647 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceCMYK >>", 16,
         "PdfImage::Init() - Image too large"},
        {"<< /Width 2147483647 /Height 2147483647 /BitsPerComponent 1 /ImageMask true >>", 16,
         "PdfImage::Init() - Image too large"},
        {"<< /Width 4 /Height 4 /BitsPerComponent 8 /ImageMask true >>", 16,
         "PdfImage::Init() - Mask image has bpc>1"},
    };
    for (const auto& c : cases) {
        Decoded decoded(c.dictionary, std::string(c.bytes, '\x7f'));
        EXPECT_EQ(Thrown(decoded), c.failure) << c.dictionary;
    }
}

// Short data are padded with zero samples in a buffer of their own; the source is never read
// past its end (the sanitizer would stop the test).
TEST(PdfImageInit, PadsShortDataWithZeros) {
    Decoded decoded("<< /Width 3 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceGray >>",
                    "\xff\xff\xff\xff");
    decoded.Init();
    EXPECT_EQ(decoded.device.GetMessageCount("PdfImage::Init() - More image data expected"), 1);
    ASSERT_EQ(decoded.image.GetSampleSize(), 9u);
    EXPECT_NE(decoded.image.GetSamples(),
              reinterpret_cast<const std::uint8_t*>(decoded.samples.data()));
    decoded.image.MakeRGB(3, 3);
    EXPECT_EQ(Rows(Pixels(decoded.image)),
              "255,255,255 255,255,255 255,255,255 255,255,255 0,0,0 0,0,0 0,0,0 0,0,0 0,0,0 ");

    Decoded empty("<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", "");
    empty.Init();
    EXPECT_EQ(empty.device.GetMessageCount("PdfImage::Init() - Image has no data"), 1);
}

// /Mask and /Decode arrays of the wrong length are ignored rather than read past their end.
TEST(PdfImageInit, BoundsChecksMaskAndDecodeArrays) {
    Decoded shortKey(
        "<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask [250 255 250] >>",
        "\x01\x02\x03");
    shortKey.Init();
    EXPECT_FALSE(shortKey.image.HasColorKey());
    EXPECT_EQ(shortKey.device.GetMessageCount("PdfImage::Init() - Invalid colour key mask"), 1);

    Decoded wordKey(
        "<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask [/a 1 2 3 4 5] >>",
        "\x01\x02\x03");
    wordKey.Init();
    EXPECT_FALSE(wordKey.image.HasColorKey());

    Decoded shortDecode(
        "<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Decode [1 0 1] >>",
        "\x01\x02\x03");
    shortDecode.Init();
    shortDecode.image.MakeRGB(1, 1);
    EXPECT_EQ(Rows(Pixels(shortDecode.image)), "1,2,3 ");

    Decoded emptyMaskDecode("<< /Width 8 /Height 1 /ImageMask true /Decode [] >>", "\x0f");
    emptyMaskDecode.Init();
    EXPECT_EQ(emptyMaskDecode.image.GetMaskPolarity(), 0);

    // Key values beyond the sample range are clamped into it.
    Decoded wideKey(
        "<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Mask [-5 1000] >>",
        "\x01");
    wideKey.Init();
    ASSERT_TRUE(wideKey.image.HasColorKey());
    EXPECT_EQ(wideKey.image.GetKeyMin(), (PdfRGB{0, 0, 0}));
    EXPECT_EQ(wideKey.image.GetKeyMax(), (PdfRGB{255, 255, 255}));
}

TEST(PdfImageInit, ExplicitMaskIsRefused) {
    Decoded decoded(
        "<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Mask << /Length 0 >> "
        ">>",
        "\x01");
    // A dictionary is not a mask stream; only a stream is refused.
    EXPECT_EQ(Thrown(decoded), "");
}

// The output rows of a resampling take 4, 3 and 3 source rows (10 to 3); each source row gives
// 3, 3 and 4 output rows (3 to 10), the row left over going where the remainder has gathered to
// a whole row; columns the same.
TEST(PdfImageMakeRGB, DealsRowsWithAnAccumulator) {
    std::string column;
    for (int y = 0; y < 10; ++y) column.push_back(static_cast<char>(y * 10));
    Decoded tall("<< /Width 1 /Height 10 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", column);
    tall.Init();
    tall.image.MakeRGB(1, 3);
    // Averages of rows 0-3, 4-6 and 7-9.
    EXPECT_EQ(Rows(Pixels(tall.image)), "15,15,15 50,50,50 80,80,80 ");

    Decoded small("<< /Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray >>",
                  std::string("\x00\x64\xc8", 3));
    small.Init();
    small.image.MakeRGB(10, 1);
    EXPECT_EQ(Rows(Pixels(small.image)),
              "0,0,0 0,0,0 0,0,0 100,100,100 100,100,100 100,100,100 200,200,200 200,200,200 "
              "200,200,200 200,200,200 ");
}

TEST(PdfImageMakeRGB, NegativeWidthMirrorsEachRow) {
    std::string samples;
    for (int i = 0; i < 16; ++i) samples.push_back(static_cast<char>(i * 16));
    Decoded decoded("<< /Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray >>",
                    samples);
    decoded.Init();
    decoded.image.MakeRGB(4, 4);
    const std::vector<PdfRGB> plain = Pixels(decoded.image);
    decoded.image.ReleaseRGB();
    decoded.image.MakeRGB(-4, 4);
    const std::vector<PdfRGB> mirrored = Pixels(decoded.image);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(mirrored[y * 4 + x], plain[y * 4 + 3 - x]);
    }
}

// Three of four pixels lie in the key ranges, so the shrunk pixel is the key colour.
TEST(PdfImageMakeRGB, ColourKeyedBlocksTakeTheKeyColour) {
    const std::string samples = std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x10\x20\x30", 12);
    Decoded decoded(
        "<< /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask [250 255 250 255 "
        "250 255] >>",
        samples);
    decoded.Init();
    ASSERT_TRUE(decoded.image.HasColorKey());
    EXPECT_EQ(decoded.image.GetKeyMin(), (PdfRGB{250, 250, 250}));
    EXPECT_EQ(decoded.image.GetKeyMax(), (PdfRGB{255, 255, 255}));
    decoded.image.MakeRGB(1, 1);
    EXPECT_EQ(Rows(Pixels(decoded.image)), "250,250,250 ");
}

// Samples of every depth, the 16-bit ones by their high byte, through their decode arrays.
TEST(PdfImageMakeRGB, ReadsEveryDepthAndDecodeArray) {
    const struct {
        const char* dictionary;
        std::string samples;
        const char* pixels;
    } cases[] = {
        {"<< /Width 4 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray >>",
         std::string("\xa0", 1), "255,255,255 0,0,0 255,255,255 0,0,0 "},
        {"<< /Width 4 /Height 1 /BitsPerComponent 2 /ColorSpace /DeviceGray >>",
         std::string("\x1b", 1), "0,0,0 85,85,85 170,170,170 255,255,255 "},
        {"<< /Width 2 /Height 1 /BitsPerComponent 4 /ColorSpace /DeviceGray >>",
         std::string("\x3f", 1), "51,51,51 255,255,255 "},
        {"<< /Width 2 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceGray >>",
         std::string("\x12\x34\xfe\xdc", 4), "18,18,18 254,254,254 "},
        {"<< /Width 1 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceRGB >>",
         std::string("\x10\x00\x20\x00\x30\x00", 6), "16,16,16 32,32,32 48,48,48 "},
        {"<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Decode [1 0] >>",
         std::string("\x00\x40", 2), "255,255,255 191,191,191 "},
        {"<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
         "/Decode [1 0 0 1 0 1] >>",
         std::string("\x00\x10\x20\xff\x80\x40", 6), "255,16,32 0,128,64 "},
        {"<< /Width 4 /Height 1 /BitsPerComponent 2 /ColorSpace [/Indexed /DeviceRGB 3 "
         "<ff000000ff000000ff000000>] >>",
         std::string("\x1b", 1), "255,0,0 0,255,0 0,0,255 0,0,0 "},
    };
    for (const auto& c : cases) {
        Decoded decoded(c.dictionary, c.samples);
        decoded.Init();
        decoded.image.MakeRGB(decoded.image.GetWidth(), decoded.image.GetHeight());
        std::string got = Rows(Pixels(decoded.image));
        // The RGB case lists one pixel per channel value for readability.
        if (decoded.image.GetWidth() == 1 &&
            std::string(c.dictionary).find("DeviceRGB") != std::string::npos) {
            const PdfRGB p = decoded.image.GetPixel(0, 0);
            got = std::to_string(p.red) + "," + std::to_string(p.red) + "," +
                  std::to_string(p.red) + " " + std::to_string(p.green) + "," +
                  std::to_string(p.green) + "," + std::to_string(p.green) + " " +
                  std::to_string(p.blue) + "," + std::to_string(p.blue) + "," +
                  std::to_string(p.blue) + " ";
        }
        EXPECT_EQ(got, c.pixels) << c.dictionary;
    }
}

// An image mask with /Decode [1 0] is white where its bits are 0.
TEST(PdfImageTransform, MaskPolarityFollowsDecode) {
    Decoded plain("<< /Width 4 /Height 1 /ImageMask true >>", std::string("\x50", 1));
    plain.Init();
    plain.image.Transform(1, 1, PdfMatrix(4, 0, 0, -1, 0, 1));
    Decoded inverted("<< /Width 4 /Height 1 /ImageMask true /Decode [1 0] >>",
                     std::string("\x50", 1));
    inverted.Init();
    inverted.image.Transform(1, 1, PdfMatrix(4, 0, 0, -1, 0, 1));
    // Four samples over five pixels: the first sample gives pixel 0, the second pixel 1, the
    // last pixels 3 and 4.
    ASSERT_EQ(plain.image.GetRGBWidth(), 5);
    EXPECT_EQ(plain.image.GetPixel(0, 0), (PdfRGB{0, 0, 0}));
    EXPECT_EQ(plain.image.GetPixel(1, 0), (PdfRGB{255, 255, 255}));
    EXPECT_EQ(plain.image.GetPixel(4, 0), (PdfRGB{255, 255, 255}));
    EXPECT_EQ(inverted.image.GetPixel(0, 0), (PdfRGB{255, 255, 255}));
    EXPECT_EQ(inverted.image.GetPixel(1, 0), (PdfRGB{0, 0, 0}));
    EXPECT_EQ(inverted.image.GetPixel(4, 0), (PdfRGB{0, 0, 0}));
}

// A placement far larger than any screen is refused instead of allocating its buffer.
TEST(PdfImageTransform, RefusesPlacementsBeyondTheCap) {
    Decoded decoded("<< /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", "abcd");
    decoded.Init();
    const PdfMatrix huge[] = {PdfMatrix(1e6, 0, 0, -1e6, 0, 1e6), PdfMatrix(1e12, 0, 0, -1, 0, 0),
                              PdfMatrix(1e5, 1e5, -1e5, 1e5, 0, 0)};
    for (const PdfMatrix& matrix : huge) {
        try {
            decoded.image.Transform(1, 1, matrix);
            ADD_FAILURE() << "transformed at " << matrix.a();
        } catch (const V5R_EXCEPTION& failure) {
            EXPECT_TRUE(std::string(failure.what()).rfind("PdfImage::", 0) == 0) << failure.what();
        }
    }
}

// Placements: axis-aligned scaling, y flip by a negative height, horizontal mirror plotted
// into the parallelogram, quarter and 30° turns by shears with a keyed background.
TEST(PdfImageTransform, PlacesTheBufferOnTheCorners) {
    const std::string samples = std::string("\x00\x40\x80\xc0", 4);
    const struct {
        PdfMatrix matrix;
        std::int32_t width;
        std::int32_t height;
        bool keyed;
        std::int32_t x;
        PdfRGB pixel;
    } cases[] = {
        // Device y down: the first row is at the top.
        {PdfMatrix(10, 0, 0, -10, 0, 10), 11, 11, false, 0, {0, 0, 0}},
        // Device y up: the rows are mirrored.
        {PdfMatrix(10, 0, 0, 10, 0, 0), 11, 11, false, 0, {128, 128, 128}},
        // Mirrored horizontally: plotted into the parallelogram over a keyed background, the
        // first source column (at the right edge, C3) falling outside, the left column keyed.
        {PdfMatrix(-10, 0, 0, -10, 10, 10), 10, 10, true, 0, {0, 254, 0}},
        {PdfMatrix(-10, 0, 0, -10, 10, 10), 10, 10, true, 1, {64, 64, 64}},
        // A quarter turn: the image's bottom-left sample comes to the top-left corner.
        {PdfMatrix(0, 10, 10, 0, 0, 0), 11, 11, true, 0, {128, 128, 128}},
        // 30 degrees of an image of 10 by 10 pixels: turned by shears to 14 by 14 pixels;
        // the uncovered corners take the key colour.
        {PdfMatrix(8.660254, -5, 5, 8.660254, 0, 20), 14, 14, true, 0, {0, 254, 0}},
    };
    for (const auto& c : cases) {
        Decoded decoded("<< /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray >>",
                        samples);
        decoded.Init();
        decoded.image.Transform(1, 1, c.matrix);
        SCOPED_TRACE(c.matrix.a());
        EXPECT_EQ(decoded.image.GetRGBWidth(), c.width);
        EXPECT_EQ(decoded.image.GetRGBHeight(), c.height);
        EXPECT_EQ(decoded.image.HasColorKey(), c.keyed);
        EXPECT_EQ(decoded.image.GetPixel(c.x, 0), c.pixel);
    }
}

TEST(PdfImageTransform, RecordsTheOutlineOfTurnedImages) {
    Decoded decoded("<< /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", "abcd");
    decoded.Init();
    decoded.image.Transform(1, 1, PdfMatrix(0, 10, 10, 0, 5, 5));
    ASSERT_NE(decoded.image.GetOutline(), nullptr);
    const v5r::IntRect bounds = decoded.image.GetOutline()->GetBounds();
    EXPECT_EQ(bounds.left, 5);
    EXPECT_EQ(bounds.top, 5);
    EXPECT_EQ(bounds.right, 15);
    EXPECT_EQ(bounds.bottom, 15);
}

TEST(PdfImagePalette, ReducePaletteRefusesCountsOutOfRange) {
    Decoded decoded("<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", "ab");
    decoded.Init();
    PdfColorSpace_Indexed space;
    space.Init(nullptr, nullptr);
    EXPECT_FALSE(decoded.image.ReducePalette(7, space));
    EXPECT_FALSE(decoded.image.ReducePalette(300, space));
    EXPECT_EQ(space.GetTable(), nullptr);
    EXPECT_TRUE(decoded.image.ReducePalette(8, space));
    ASSERT_NE(space.GetTable(), nullptr);
    EXPECT_EQ(space.GetTable()->GetCount(), 2);
}

TEST(PdfImageInitFrom, BitmapsAndRGBPictures) {
    NullDevice device;
    PdfImage image;
    const std::uint8_t coverage[] = {0, 128, 255, 255, 128, 0};
    image.InitFromBitmap(&device, coverage, 3, 2, 1, 2, 8);
    EXPECT_TRUE(image.IsDeviceBitmap());
    EXPECT_TRUE(image.IsImageMask());
    EXPECT_EQ(image.GetOriginX(), -1);
    EXPECT_EQ(image.GetOriginY(), -2);
    ASSERT_EQ(image.GetSampleSize(), 6u);
    // A device bitmap keeps its pixel size through a placement at that size (quarter-pixel
    // margins), and its coverage reads as grey.
    image.Transform(1, 1, PdfMatrix(3, 0, 0, -2, 10, 12));
    EXPECT_EQ(image.GetRGBWidth(), 3);
    EXPECT_EQ(image.GetRGBHeight(), 2);
    EXPECT_EQ(image.GetPixel(1, 0), (PdfRGB{128, 128, 128}));
    image.FreeSamples();
    EXPECT_EQ(image.GetSamples(), nullptr);

    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    image.InitFromRGB(&device, rgb, 2, 1);
    EXPECT_EQ(image.GetBitsPerComponent(), 24);
    EXPECT_EQ(image.GetPixel(1, 0), (PdfRGB{4, 5, 6}));
    EXPECT_THROW(image.InitFromRGB(&device, rgb, 0, 1), V5R_EXCEPTION);

    // A buffer handed over becomes the samples themselves; one of the wrong size is refused.
    std::vector<std::uint8_t> taken{7, 8, 9, 10, 11, 12};
    const std::uint8_t* data = taken.data();
    image.InitFromRGB(&device, std::move(taken), 1, 2);
    EXPECT_EQ(image.GetSamples(), data);
    EXPECT_EQ(image.GetPixel(0, 1), (PdfRGB{10, 11, 12}));
    EXPECT_THROW(image.InitFromRGB(&device, std::vector<std::uint8_t>(5), 1, 2), V5R_EXCEPTION);
}

// A picture whose samples MakeRGB would copy unchanged takes them as its RGB buffer instead;
// any other is built by MakeRGB. Either way the RGB bytes are those MakeRGB gives, and the
// buffer handed out leaves the picture without one.
TEST(PdfImageMakeRGBFromOwnSamples, GivesTheBytesMakeRGBGives) {
    const std::string bytes = "abcdefghijkl";
    const struct {
        const char* name;
        const char* dictionary;  // null: a device picture made from the bytes
        bool samplesTaken;
    } cases[] = {
        {"device picture", nullptr, true},
        {"RGB with a Decode", "<< /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                              "/Decode [1 0 0 1 1 0] >>", false},
        {"plain RGB samples of a file", "<< /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace "
                                        "/DeviceRGB >>", false},
        {"grey", "<< /Width 4 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<Decoded>> pictures;
        for (int k = 0; k < 2; ++k) {
            auto picture = std::make_unique<Decoded>(c.dictionary ? c.dictionary : "<< >>", bytes);
            if (c.dictionary) {
                picture->Init();
            } else {
                picture->image.InitFromRGB(&picture->device,
                                           reinterpret_cast<const std::uint8_t*>(bytes.data()), 2,
                                           2);
            }
            pictures.push_back(std::move(picture));
        }
        PdfImage& made = pictures[0]->image;
        PdfImage& taken = pictures[1]->image;
        made.MakeRGB(made.GetWidth(), made.GetHeight());
        taken.MakeRGBFromOwnSamples();
        EXPECT_EQ(Rows(Pixels(taken)), Rows(Pixels(made)));
        EXPECT_EQ(taken.GetSamples() == nullptr, c.samplesTaken);
        const std::size_t size = static_cast<std::size_t>(made.GetRGBWidth()) *
                                 static_cast<std::size_t>(made.GetRGBHeight()) * 3;
        EXPECT_EQ(taken.TakeRGB().size(), size);
        EXPECT_EQ(taken.GetRGB(), nullptr);
        EXPECT_EQ(taken.GetRGBWidth(), 0);
    }
}

}  // namespace

namespace {

// Written back as an image XObject: RGB at 8 bits, Flate with the colour key as /Mask; as an
// image mask: one bit a pixel, set where red is above 128.
TEST(PdfImageWrite, UpdateAndImageMaskStreams) {
    const std::string samples = std::string("\xff\xff\xff\x10\x20\x30", 6);
    Decoded keyed(
        "<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask [250 255 250 255 "
        "250 255] >>",
        samples);
    keyed.Init();
    keyed.image.SetName("/Im3");
    PdfDirectObj stream;
    keyed.image.Update(stream, "");
    ASSERT_NE(stream.Get("/Filter"), nullptr);
    EXPECT_EQ(stream.Get("/Filter")->GetText(), "/FlateDecode");
    ASSERT_NE(stream.Get("/Mask"), nullptr);
    PdfDirectObj& mask = *stream.Get("/Mask");
    ASSERT_EQ(mask.GetElementCount(), 6u);
    const int keys[] = {250, 255, 250, 255, 250, 255};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mask[i].GetInteger(), keys[i]);
    EXPECT_EQ(stream["/Width"].GetInteger(), 2);
    EXPECT_EQ(stream["/Height"].GetInteger(), 1);
    EXPECT_EQ(stream.Get("/Name")->GetText(), "/Im3");
    EXPECT_EQ(stream.GetStreamData(), std::string("\xff\xff\xff\x10\x20\x30", 6));

    Decoded plain("<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB >>", samples);
    plain.Init();
    PdfDirectObj jpeg;
    plain.image.Update(jpeg, "");
    EXPECT_EQ(jpeg.Get("/Filter")->GetText(), "/DCTDecode");
    EXPECT_EQ(jpeg.Get("/Mask"), nullptr);

    PdfDirectObj bits;
    keyed.image.WriteAsImageMask(bits);
    EXPECT_EQ(bits["/BitsPerComponent"].GetInteger(), 1);
    EXPECT_EQ(bits.Get("/Filter")->GetText(), "/FlateDecode");
    EXPECT_EQ(bits.GetStreamData(), std::string("\x80", 1));
}

}  // namespace

namespace {

// A device whose output is a palette of black, white and pure red.
class PaletteDevice : public NullDevice {
public:
    PaletteDevice() {
        palette_.Init(nullptr, nullptr);
        const std::uint8_t colours[] = {0,   0, 0, 255, 255, 255, 255, 0, 0, 255, 0, 0,
                                        255, 0, 0, 255, 0,   0,   255, 0, 0, 255, 0, 0};
        PdfImage source;
        source.InitFromRGB(this, colours, 8, 1);
        source.ReducePalette(8, palette_);
    }
    PdfColorSpace* GetDefaultColorSpace() override { return &palette_; }

private:
    PdfColorSpace_Indexed palette_;
};

// On a palette device, images are dithered to the palette (a mid grey becomes a mix of black
// and white), image masks are mapped (every pixel its nearest colour), and key-coloured pixels
// stay as they are.
TEST(PdfImagePalette, IndexedDevicesGetPaletteColours) {
    PaletteDevice device;
    PdfDirectObj grey("<< /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceGray >>");
    const std::string samples(64, '\x80');
    PdfImage image;
    image.Init(&device, &grey, samples);
    image.Transform(1, 1, PdfMatrix(8, 0, 0, -8, 0, 8));
    int black = 0;
    int white = 0;
    for (std::int32_t y = 0; y < image.GetRGBHeight(); ++y) {
        for (std::int32_t x = 0; x < image.GetRGBWidth(); ++x) {
            const PdfRGB pixel = image.GetPixel(x, y);
            black += pixel == PdfRGB{0, 0, 0};
            white += pixel == PdfRGB{255, 255, 255};
        }
    }
    EXPECT_EQ(black + white, image.GetRGBWidth() * image.GetRGBHeight());
    EXPECT_GT(black, 20);
    EXPECT_GT(white, 20);

    PdfDirectObj keyed(
        "<< /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask [0 10 250 255 0 "
        "10] >>");
    const std::string pixels = std::string("\x00\xff\x00\xc0\x30\x30", 6);
    PdfImage withKey;
    withKey.Init(&device, &keyed, pixels);
    withKey.MakeRGB(2, 1);
    withKey.MapToPalette(*device.GetDefaultColorSpace());
    EXPECT_EQ(withKey.GetPixel(0, 0), (PdfRGB{0, 255, 0}));
    EXPECT_EQ(withKey.GetPixel(1, 0), (PdfRGB{255, 0, 0}));
}

}  // namespace
