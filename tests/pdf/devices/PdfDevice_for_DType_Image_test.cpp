// The off-screen image device: its fixed area, the result image of Render and RenderRect,
// rotated pages, and what it watches while a page draws.
#include "pdf/devices/PdfDevice_for_DType_Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/font/PdfFont.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

const PdfRGB kWhite{255, 255, 255};
const PdfRGB kRed{255, 0, 0};

// Fonts are not drawn here.
class ImageDevice : public PdfDevice_for_DType_Image {
public:
    ~ImageDevice() override { ReleaseEngine(); }
    void InitFont(PdfFont&) override {}
    void ReleaseFont(PdfFont&) override {}
};

PdfRGB ImagePixel(const PdfImage& image, std::int32_t x, std::int32_t y) {
    const std::uint8_t* pixel =
        image.GetSamples() + (static_cast<std::size_t>(y) * image.GetWidth() + x) * 3;
    return {pixel[0], pixel[1], pixel[2]};
}

// A one-page file; pageEntries go into the page dictionary, resources into its /Resources.
std::string OnePageFile(const std::string& pageEntries, const std::string& resources,
                        const std::string& content) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R " + pageEntries + " /Resources << " + resources +
                 " >> /Contents 4 0 R >>");
    f.AddStream(4, "", content);
    // A 2 x 2 grey image and a 1 x 1 black one.
    f.AddStream(5, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                   "/BitsPerComponent 8",
                std::string(12, '\x80'));
    f.AddStream(6, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
                   "/BitsPerComponent 8",
                std::string(3, '\0'));
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

class ImageDeviceTest : public ::testing::Test {
protected:
    PdfView* Open(const std::string& pageEntries, const std::string& content,
                  const std::string& resources = "/XObject << /Im1 5 0 R /Logo 6 0 R >>") {
        const fs::path file = scratch.Write("page.pdf", OnePageFile(pageEntries, resources, content));
        EXPECT_TRUE(document.Init(file.string(), false, 3));
        return document.GetPage(0);
    }

    ScratchDir scratch;
    PdfDocument document;
};

// An image counts as covering the area when both sizes are within twice the zoom; a smaller
// one in both directions is flagged; others change nothing.
TEST_F(ImageDeviceTest, ImageSizesAgainstTheArea) {
    struct Case {
        double zoom;
        std::int32_t width;
        std::int32_t height;
        std::int32_t fullArea;
        bool smaller;
    };
    const Case cases[] = {
        {1, 599, 799, 1, false}, {1, 597, 800, 0, false}, {2, 597, 797, 1, false},
        {1, 300, 300, 0, true},  {1, 700, 900, 0, false}, {1, 599, 700, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.zoom);
        ImageDevice device;
        device.SetZoom(c.zoom);
        device.SetClipRect(v5r::Rect(0, 0, 600, 800));
        device.BeginPage();
        const std::string rgb(static_cast<std::size_t>(c.width) * c.height * 3, '\0');
        PdfImage image;
        image.InitFromRGB(&device, reinterpret_cast<const std::uint8_t*>(rgb.data()), c.width,
                          c.height);
        image.MakeRGB(c.width, c.height);
        device.PrepareImageKeyed(image);
        device.DrawImage(image, 0, 0);
        EXPECT_EQ(device.GetFullAreaImageCount(), c.fullArea);
        EXPECT_EQ(device.GetSmallerImage(), c.smaller);
        EXPECT_EQ(device.IsSingleImagePage(), c.fullArea == 1);
    }
}

// Mask images named as inserted art count within 5 per cent of the area; other masks only
// flag smaller ones.
TEST_F(ImageDeviceTest, MaskImagesAgainstTheArea) {
    struct Case {
        const char* name;
        std::int32_t width;
        std::int32_t height;
        std::int32_t fullArea;
        bool smaller;
    };
    const Case cases[] = {
        {"Art1", 571, 761, 1, false}, {"Art1", 569, 800, 0, false}, {"Art1", 500, 500, 0, true},
        {"Im1", 590, 790, 0, true},   {"Im1", 600, 800, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.width << " x " << c.height);
        ImageDevice device;
        device.SetClipRect(v5r::Rect(0, 0, 600, 800));
        device.BeginPage();
        const std::string gray(static_cast<std::size_t>(c.width) * c.height * 3, '\xff');
        PdfImage image;
        image.SetName(c.name);
        image.InitFromRGB(&device, reinterpret_cast<const std::uint8_t*>(gray.data()), c.width,
                          c.height);
        image.MakeRGB(c.width, c.height);
        device.PrepareImage(image);
        device.DrawImageMask(image, 0, 0, 0);
        EXPECT_EQ(device.GetFullAreaImageCount(), c.fullArea);
        EXPECT_EQ(device.GetSmallerImage(), c.smaller);
    }
}

// A path is vector art when it lies inside the area grown by the zoom on every side.
TEST_F(ImageDeviceTest, PathsInsideTheAreaAreVectorArt) {
    struct Case {
        double zoom;
        double x0, y0, x1, y1;
        bool art;
    };
    const Case cases[] = {
        {1, 10, 10, 50, 50, true},   {1, -0.9, 0, 100, 100, true}, {1, -1.5, 0, 100, 100, false},
        {3, -2.9, -2.9, 602, 802, true}, {1, 550, 700, 650, 780, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " at " << c.zoom);
        ImageDevice device;
        device.SetZoom(c.zoom);
        device.SetClipRect(v5r::Rect(0, 0, 600, 800));
        device.BeginPage();
        PdfPath path;
        path.MoveTo(c.x0, c.y0);
        path.LineTo(c.x1, c.y0);
        path.LineTo(c.x1, c.y1);
        path.ClosePath();
        PdfGraphicsState& state = device.GetEngine()->GetState();
        state.path = &path;
        state.strokeSpace = device.GetDefaultColorSpace();
        device.StrokePath();
        EXPECT_EQ(device.GetVectorArt(), c.art);
        EXPECT_EQ(device.IsSingleImagePage(), false);
    }
}

TEST_F(ImageDeviceTest, GlyphImagesAreWatched) {
    ImageDevice device;
    device.BeginPage();
    ASSERT_FALSE(device.GetGlyphImageRequested());
    PdfFont font(device);
    delete device.GetGlyphImage(font, 'A');
    EXPECT_TRUE(device.GetGlyphImageRequested());
    device.BeginPage();
    EXPECT_FALSE(device.GetGlyphImageRequested());
}

// Pages drawn through the engine: one image over the whole page is a single-image page; a
// second, small image or a path makes it not one.
TEST_F(ImageDeviceTest, SingleImagePages) {
    struct Case {
        const char* content;
        bool single;
    };
    const Case cases[] = {
        {"q 60 0 0 80 0 0 cm /Im1 Do Q", true},
        {"q 60 0 0 80 0 0 cm /Im1 Do Q q 5 0 0 5 10 10 cm /Logo Do Q", false},
        {"q 60 0 0 80 0 0 cm /Im1 Do Q 0 0 1 rg 10 10 20 20 re f", false},
        {"q 30 0 0 40 0 0 cm /Im1 Do Q", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        PdfDocument file;
        const fs::path path = scratch.Write(
            "single.pdf",
            OnePageFile("/MediaBox [0 0 60 80]", "/XObject << /Im1 5 0 R /Logo 6 0 R >>",
                        c.content));
        ASSERT_TRUE(file.Init(path.string(), false, 3));
        ImageDevice device;
        device.AttachPage(file.GetPage(0));
        device.Render(0);
        device.AttachPage(nullptr);
        EXPECT_EQ(device.IsSingleImagePage(), c.single);
    }
}

// The area is the crop box (cut to the media box) in device space, turned with the page: at
// each rotation the image has the turned size and the red square of the crop box's lower
// left corner lands in the corner the rotation takes it to.
TEST_F(ImageDeviceTest, RotatedPagesRenderTheirCropBox) {
    struct Case {
        int rotate;
        std::int32_t width;
        std::int32_t height;
        bool redLeft;
        bool redTop;
    };
    const Case cases[] = {
        {0, 152, 120, true, false},
        {90, 120, 150, true, true},
        {180, 152, 120, false, true},
        {270, 120, 150, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotate);
        PdfDocument file;
        const fs::path path = scratch.Write(
            "rotated.pdf",
            OnePageFile("/MediaBox [0 0 200 100] /CropBox [10 20 110 120] /Rotate " +
                            std::to_string(c.rotate),
                        "", "1 0 0 rg 10 20 20 20 re f"));
        ASSERT_TRUE(file.Init(path.string(), false, 3));
        ImageDevice device;
        PdfView* page = file.GetPage(0);
        device.AttachPage(page);
        device.SetZoom(1.5);
        v5r::Rect area;
        device.GetDeviceRect(area);
        EXPECT_EQ(area, device.PageToDeviceRect(v5r::Rect(10, 20, 100, 80)));
        device.Render(0);
        device.AttachPage(nullptr);
        const PdfImage* image = device.GetResultImage();
        ASSERT_TRUE(image);
        ASSERT_EQ(image->GetWidth(), c.width);
        ASSERT_EQ(image->GetHeight(), c.height);
        // The rendered part of a row: the image is wider by up to 3 columns.
        const std::int32_t right = static_cast<std::int32_t>(area.width) - 1;
        const std::int32_t x = c.redLeft ? 2 : right - 2;
        const std::int32_t y = c.redTop ? 2 : c.height - 3;
        EXPECT_EQ(ImagePixel(*image, x, y), kRed);
        EXPECT_EQ(ImagePixel(*image, right - x, c.height - 1 - y), kWhite);
    }
}

// RenderRect renders another rectangle without moving the area; Render renders the area the
// caller set.
TEST_F(ImageDeviceTest, RenderRectAndASetArea) {
    ImageDevice device;
    device.AttachPage(Open("/MediaBox [0 0 100 100]", "1 0 0 rg 0 50 50 50 re f"));
    const PdfImage* part = device.RenderRect(v5r::Rect(40, 40, 20, 20), 0);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->GetWidth(), 20);
    EXPECT_EQ(ImagePixel(*part, 0, 0), kRed);
    EXPECT_EQ(ImagePixel(*part, 10, 0), kWhite);
    EXPECT_EQ(ImagePixel(*part, 0, 10), kWhite);
    v5r::Rect area;
    EXPECT_EQ(device.GetDeviceRect(area), v5r::Rect(0, 0, 100, 100));
    device.SetClipRect(v5r::Rect(0, 0, 60, 30));
    device.Render(0);
    const PdfImage* image = device.GetResultImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 60);
    EXPECT_EQ(image->GetHeight(), 30);
    EXPECT_EQ(ImagePixel(*image, 49, 29), kRed);
    EXPECT_EQ(ImagePixel(*image, 50, 29), kWhite);
    EXPECT_EQ(device.GetDeviceRect(area), v5r::Rect(0, 0, 60, 30));
    device.AttachPage(nullptr);
}

}  // namespace
