// The raster device's renders into images: a rectangle of a page in one pass, and command
// lists on surfaces of their own, alone and in the middle of a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/devices/PdfDevice_for_DType_Image.h"
#include "pdf/devices/PdfGlyphCache.h"
#include "pdf/document/PdfDocument.h"
#include "tests/pdf/devices/PixelDevice.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using raster_testing::PixelDevice;
using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

const PdfRGB kWhite{255, 255, 255};
const PdfRGB kRed{255, 0, 0};
const PdfRGB kGreen{0, 255, 0};
const PdfRGB kBlue{0, 0, 255};

// Answers the one-pass rectangle as device rectangle and clip box while the device renders
// into memory, and copies nothing out then; counts passes, ended renders and one-pass copies.
class OnePassDevice : public PixelDevice {
public:
    using PixelDevice::PixelDevice;
    using PixelDevice::IsOnePass;
    v5r::Rect& GetDeviceRect(v5r::Rect& out) override {
        return IsOnePass() ? out = GetOnePassRect() : PixelDevice::GetDeviceRect(out);
    }
    v5r::Rect& GetClipBox(v5r::Rect& out) override {
        return IsOnePass() ? out = GetOnePassRect() : PixelDevice::GetClipBox(out);
    }
    void Blit(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override {
        if (IsOnePass()) {
            ++onePassBlits;
            return;
        }
        PixelDevice::Blit(x0, y0, x1, y1);
    }
    void BeginPage() override {
        ++pages;
        PixelDevice::BeginPage();
    }
    void EndRender(std::int32_t) override { ++endRenders; }

    int pages = 0;
    int endRenders = 0;
    int onePassBlits = 0;
};

PdfRGB ImagePixel(const PdfImage& image, std::int32_t x, std::int32_t y) {
    const std::uint8_t* pixel =
        image.GetSamples() + (static_cast<std::size_t>(y) * image.GetWidth() + x) * 3;
    return {pixel[0], pixel[1], pixel[2]};
}

std::string OnePageFile(const std::string& mediaBox, const std::string& content) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox +
                 " /Resources << >> /Contents 4 0 R >>");
    f.AddStream(4, "", content);
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

class RenderImage : public ::testing::Test {
protected:
    // Opens a one-page file; the page stays valid while the fixture lives.
    PdfView* Open(const std::string& mediaBox, const std::string& content) {
        const fs::path file = scratch.Write("page.pdf", OnePageFile(mediaBox, content));
        EXPECT_TRUE(document.Init(file.string(), false, 3));
        return document.GetPage(0);
    }
    std::unique_ptr<PdfEngine::CmdList> Commands(PdfDevice& device, const std::string& text) {
        std::unique_ptr<PdfEngine::CmdList> list;
        device.GetEngine()->ParseCmds(list, text, false);
        return list;
    }

    ScratchDir scratch;
    PdfDocument document;
};

// Widths go up to a multiple of 4 (4 at least); heights are rounded, one row at least.
TEST_F(RenderImage, RectangleRenderSizes) {
    OnePassDevice device(100, 100);
    device.AttachPage(Open("[0 0 100 100]", ""));
    struct Case {
        v5r::Rect rect;
        std::int32_t width;
        std::int32_t height;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, 12, 10},  {{0, 0, 4, 4}, 4, 4},       {{0, 0, 0, 0}, 4, 1},
        {{0, 0, 13.9, 7.5}, 16, 8}, {{0, 0, 3, 0.4}, 4, 1},    {{2.6, 3.4, 8, 5.4}, 8, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.width << " x " << c.rect.height);
        const int endRenders = device.endRenders;
        std::unique_ptr<PdfImage> image = device.RenderToImage(c.rect, 0);
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), c.height);
        EXPECT_EQ(image->GetBitsPerComponent(), 24);
        EXPECT_EQ(device.endRenders, endRenders + 1);
    }
    EXPECT_FALSE(device.IsOnePass());
    EXPECT_EQ(device.Blits(), 0);
}

// The image holds the rectangle's pixels top row first in red-green-blue order, and the page
// is drawn once; no copy reaches the output.
TEST_F(RenderImage, RectangleRenderTakesThePixelsAtItsPosition) {
    OnePassDevice device(200, 200);
    device.AttachPage(
        Open("[0 0 200 200]", "1 0 0 rg 0 100 200 100 re f 0 0 1 rg 20 0 5 200 re f"));
    std::unique_ptr<PdfImage> image = device.RenderToImage(v5r::Rect(10, 90.4, 20, 19.8), 0);
    ASSERT_EQ(image->GetWidth(), 20);
    ASSERT_EQ(image->GetHeight(), 20);
    EXPECT_EQ(device.pages, 1);
    EXPECT_EQ(device.Blits(), 0);
    struct Probe {
        std::int32_t x;
        std::int32_t y;
        PdfRGB color;
    };
    const Probe probes[] = {
        {0, 0, kRed},   {9, 9, kRed},    {0, 10, kWhite}, {19, 19, kWhite},
        {10, 0, kBlue}, {14, 15, kBlue}, {15, 15, kWhite}, {9, 15, kWhite},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(ImagePixel(*image, p.x, p.y), p.color) << p.x << "," << p.y;
}

// An area larger than one surface is rendered in strips of whole rows that join seamlessly.
TEST_F(RenderImage, LargeRectangleRendersInStrips) {
    OnePassDevice device(4000, 3000);
    // Device rows 2590 to 2650 are red: the first strip ends at row 2621.
    device.AttachPage(Open("[0 0 4000 3000]", "1 0 0 rg 0 350 4000 60 re f"));
    std::unique_ptr<PdfImage> image = device.RenderToImage(v5r::Rect(0, 0, 4000, 3000), 0);
    ASSERT_EQ(image->GetHeight(), 3000);
    EXPECT_EQ(device.pages, 2);
    for (std::int32_t y : {2590, 2620, 2621, 2649})
        EXPECT_EQ(ImagePixel(*image, 3999, y), kRed) << y;
    for (std::int32_t y : {2589, 2650, 2999}) EXPECT_EQ(ImagePixel(*image, 0, y), kWhite) << y;
}

// A render reduced as it goes holds the same bytes as the full render reduced afterwards:
// shrinking by whole and uneven factors, enlarging, the same size, a rectangle partly off the
// page (white there) and an area rendered in strips.
TEST_F(RenderImage, ReducedRenderMatchesTheFullRenderReduced) {
    OnePassDevice device(4000, 3000);
    device.AttachPage(Open("[0 0 4000 3000]",
                           "0.8 0.1 0.1 rg 10.3 20.7 333.3 2901.1 re f "
                           "0 0.5 1 rg 0 350 4000 60.5 re f "
                           "0.2 g 1.5 w 5 5 m 3990 2990 l S 3990 5 m 5 2990 l S"));
    struct Case {
        v5r::Rect rect;
        std::int32_t width;
        std::int32_t height;
    };
    const Case cases[] = {
        {{0, 0, 400, 300}, 100, 75},      {{13.2, 7.7, 401, 297.6}, 97, 71},
        {{0, 0, 40, 30}, 130, 61},        {{100, 100, 48, 30}, 48, 30},
        {{3950, 2950, 100, 100}, 25, 25}, {{0, 0, 4000, 3000}, 1000, 750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rect.x << "," << c.rect.y << " " << c.width << " x " << c.height);
        std::unique_ptr<PdfImage> full = device.RenderToImage(c.rect, 0);
        full->MakeRGB(c.width, c.height);
        std::unique_ptr<PdfImage> reduced =
            device.RenderToReducedImage(c.rect, 0, c.width, c.height);
        ASSERT_EQ(reduced->GetWidth(), c.width);
        ASSERT_EQ(reduced->GetHeight(), c.height);
        const std::size_t bytes = static_cast<std::size_t>(c.width) * c.height * 3;
        ASSERT_EQ(reduced->GetSampleSize(), bytes);
        EXPECT_TRUE(std::equal(full->GetRGB(), full->GetRGB() + bytes, reduced->GetSamples()));
    }
}

// A page exported as a picture 1200 pixels wide is drawn at four times that (a Letter page,
// 4800 x 6212 device pixels) and reduced pass by pass: each pass's planes stay within a third
// of a band, as every thread of an export holds its own, and the rows of all the passes reach
// the picture (a bar across the last rows comes out in its last rows).
TEST_F(RenderImage, ReducedRenderOfAnExportedPageHoldsSmallPlanes) {
    PdfView* page = Open("[0 0 4800 6212]", "0 0 1 rg 0 0 4800 8 re f");
    std::unique_ptr<PdfImage> image;
    std::size_t colorPlane = 0;
    // On a thread of its own, which holds no planes of an earlier render to take up.
    std::thread([&] {
        OnePassDevice device(4800, 6212);
        device.AttachPage(page);
        image = device.RenderToReducedImage(v5r::Rect(0, 0, 4800, 6212), 0, 1200, 1553);
        colorPlane = device.GetColorPlane().buffer.size();
        device.DetachPage();
    }).join();
    ASSERT_TRUE(image);
    EXPECT_GE(colorPlane, std::size_t{4800} * 3);
    EXPECT_LE(colorPlane, 3 * PdfDevice_for_DType::kBandBudget / 5 / 3);
    EXPECT_EQ(ImagePixel(*image, 600, 1551), kBlue);
    EXPECT_EQ(ImagePixel(*image, 600, 1549), kWhite);
    EXPECT_EQ(ImagePixel(*image, 600, 0), kWhite);
}

// A directory page as ghostscript writes it: 61 lines of Helvetica listings in an embedded
// subset whose font box holds its glyphs' outlines tightly, and a red box.
void MakeListingsPdf(const fs::path& target) {
    using varolis::testing::RunTool;
    using varolis::testing::ShellQuote;
    const std::string made = target.string() + ".gs.pdf";
    RunTool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sPAPERSIZE=letter -o " +
            ShellQuote(made) + " -c " +
            ShellQuote("/Helvetica findfont 9 scalefont setfont 0 1 60 { /r exch def "
                       "40 740 r 12 mul sub moveto (SMITH John 12 Main St ........ 555-0100) "
                       "show } for 0.8 0.1 0.1 setrgbcolor 330 40 240 120 rectfill "
                       "0 setgray 300 20 moveto (1) show showpage"));
    RunTool("qpdf --object-streams=disable " + ShellQuote(made) + " " +
            ShellQuote(target.string()));
    fs::remove(made);
}

// A glyph's picture sits on whole pixels and its smoothed edge reaches past the tight font box
// of its run: a pass whose rows the box misses by less than that still draws the glyph's part
// in it. The page exported 1200 pixels wide, reduced in short passes, is the full render of
// the page reduced.
TEST_F(RenderImage, ReducedRenderInPassesDrawsTheEdgesOfGlyphsPastTheirFontBox) {
    VAROLIS_REQUIRE_PROGRAMS("gs", "qpdf");
    const fs::path file = scratch / "listings.pdf";
    MakeListingsPdf(file);
    PdfDocument listings;
    ASSERT_TRUE(listings.Init(file.string(), false, 3));
    PdfDevice_for_DType_Image device;
    PdfView* page = listings.GetPage(0);
    device.AttachPage(page);
    device.SetZoom(4 * 1200 / 612.0);
    const v5r::Rect rect = device.PageToDeviceRect(page->GetViewPageRect());
    device.SetClipRect(rect);
    std::unique_ptr<PdfImage> full = device.RenderToImage(rect, 0);
    full->MakeRGB(1200, 1553);
    std::unique_ptr<PdfImage> reduced = device.RenderToReducedImage(rect, 0, 1200, 1553);
    device.DetachPage();
    const std::size_t bytes = std::size_t{1200} * 1553 * 3;
    ASSERT_EQ(reduced->GetSampleSize(), bytes);
    std::vector<std::int32_t> rows;
    for (std::int32_t y = 0; y < 1553; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * 1200 * 3;
        if (!std::equal(full->GetRGB() + at, full->GetRGB() + at + 1200 * 3,
                        reduced->GetSamples() + at)) {
            rows.push_back(y);
        }
    }
    EXPECT_EQ(rows, std::vector<std::int32_t>{}) << "rows that differ";
}

// A page painted in every way the device paints: fills, a stroke, a clipped fill, an image
// and text.
std::string PaintedPageFile() {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Resources << /Font << /F1 5 "
             "0 R >> >> /Contents 4 0 R >>");
    f.AddStream(4, "",
                "0 0 1 rg 10 10 120 80 re f 3 w 1 0 0 RG 5 290 m 395 150 l S "
                "q 200 20 60 60 re W n 0 0.6 0 rg 150 0 200 120 re f Q "
                "q 80 0 0 40 300 220 cm BI /W 2 /H 2 /CS /RGB /BPC 8 /F /AHx ID "
                "FF000000FF000000FFFFFF00> EI Q "
                "BT /F1 30 Tf 0.2 0.2 0.2 rg 20 200 Td (Ink here) Tj ET");
    f.Add(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

// Planes used again are made white again: a blank page rendered after a painted one on the same
// planes is white everywhere, and the painted page's picture reduced as it is rendered (which
// reads only the painted runs of its rows) is that of its full render reduced, before and after.
TEST_F(RenderImage, PlanesUsedAgainKeepNothingOfTheRenderBefore) {
    OnePassDevice device(400, 300);
    PdfDocument painted;
    ASSERT_TRUE(painted.Init(scratch.Write("painted.pdf", PaintedPageFile()).string(), false, 3));
    const v5r::Rect rect(0, 0, 400, 300);
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        device.AttachPage(painted.GetPage(0));
        std::unique_ptr<PdfImage> full = device.RenderToImage(rect, 0);
        full->MakeRGB(100, 75);
        std::unique_ptr<PdfImage> reduced = device.RenderToReducedImage(rect, 0, 100, 75);
        const std::size_t bytes = std::size_t{100} * 75 * 3;
        ASSERT_EQ(reduced->GetSampleSize(), bytes);
        EXPECT_TRUE(std::equal(full->GetRGB(), full->GetRGB() + bytes, reduced->GetSamples()));
        pictures.emplace_back(reduced->GetSamples(), reduced->GetSamples() + bytes);
        EXPECT_NE(std::count(pictures.back().begin(), pictures.back().end(), 255),
                  static_cast<std::ptrdiff_t>(bytes));

        device.AttachPage(Open("[0 0 400 300]", ""));
        std::unique_ptr<PdfImage> blank = device.RenderToReducedImage(rect, 0, 100, 75);
        ASSERT_EQ(blank->GetSampleSize(), bytes);
        EXPECT_EQ(std::count(blank->GetSamples(), blank->GetSamples() + bytes, 255),
                  static_cast<std::ptrdiff_t>(bytes));
        std::unique_ptr<PdfImage> blankFull = device.RenderToImage(rect, 0);
        ASSERT_EQ(blankFull->GetSampleSize(), std::size_t{400} * 300 * 3);
        EXPECT_EQ(std::count(blankFull->GetSamples(),
                             blankFull->GetSamples() + blankFull->GetSampleSize(), 255),
                  400 * 300 * 3);
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

// Devices drawing inside a glyph-cache scope rasterize each glyph once: a later device draws
// the page from the kept bitmaps, and its picture is that of a device without the cache.
TEST_F(RenderImage, DevicesInAGlyphScopeDrawThePageFromKeptGlyphs) {
    PdfDocument painted;
    ASSERT_TRUE(painted.Init(scratch.Write("painted.pdf", PaintedPageFile()).string(), false, 3));
    const auto render = [&painted] {
        OnePassDevice device(400, 300);
        device.AttachPage(painted.GetPage(0));
        std::unique_ptr<PdfImage> image =
            device.RenderToReducedImage(v5r::Rect(0, 0, 400, 300), 0, 200, 150);
        std::vector<std::uint8_t> samples(image->GetSamples(),
                                          image->GetSamples() + image->GetSampleSize());
        device.DetachPage();
        return samples;
    };
    const std::vector<std::uint8_t> alone = render();
    auto cache = std::make_shared<PdfGlyphCache>();
    const PdfGlyphCache::Scope scope(cache);
    EXPECT_EQ(render(), alone);
    // "Ink here": I, n, k, space, h, e and r.
    EXPECT_EQ(cache->GetCount(), 7u);
    EXPECT_EQ(cache->GetHits(), 0u);
    const std::size_t bytes = cache->GetBytes();
    EXPECT_EQ(render(), alone);
    EXPECT_EQ(cache->GetHits(), 7u);
    EXPECT_EQ(cache->GetCount(), 7u);
    EXPECT_EQ(cache->GetBytes(), bytes);
}

// A group gives an RGB image of its own surfaces, or the blank 4 x 4 gray image when it is less
// than a pixel wide or high.
TEST_F(RenderImage, GroupSizes) {
    OnePassDevice device(200, 200);
    device.AttachPage(Open("[0 0 200 200]", ""));
    std::unique_ptr<PdfEngine::CmdList> commands = Commands(device, "0 0 1 rg 0 0 5 10 re f");
    struct Case {
        v5r::Rect rect;
        std::int32_t width;
        std::int32_t height;
        std::int32_t bits;
    };
    const Case cases[] = {
        {{100, 50, 10, 10}, 12, 10, 24},
        {{100, 50, 10, 0.4}, 4, 4, 8},
        {{100, 50, 0.9, 10}, 4, 4, 8},
        {{100, 50, 1, 0.5}, 4, 1, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.width << " x " << c.rect.height);
        std::unique_ptr<PdfImage> image(device.RenderGroup(
            *commands, PdfMatrix(1, 0, 0, 1, c.rect.x, c.rect.y), c.rect, nullptr));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), c.height);
        EXPECT_EQ(image->GetBitsPerComponent(), c.bits);
        if (c.bits == 8) {
            for (std::size_t i = 0; i < image->GetSampleSize(); ++i)
                EXPECT_EQ(image->GetSamples()[i], 255);
        }
    }
    EXPECT_FALSE(device.IsOnePass());
    EXPECT_EQ(device.Blits(), 0);
}

TEST_F(RenderImage, GroupPaintsItsCommandsOnItsSurface) {
    OnePassDevice device(200, 200);
    device.AttachPage(Open("[0 0 200 200]", ""));
    std::unique_ptr<PdfEngine::CmdList> commands = Commands(device, "0 0 1 rg 0 0 5 10 re f");
    std::unique_ptr<PdfImage> image(device.RenderGroup(*commands, PdfMatrix(1, 0, 0, 1, 100, 50),
                                                       v5r::Rect(100, 50, 10, 10), nullptr));
    ASSERT_EQ(image->GetWidth(), 12);
    EXPECT_EQ(ImagePixel(*image, 0, 0), kBlue);
    EXPECT_EQ(ImagePixel(*image, 4, 9), kBlue);
    EXPECT_EQ(ImagePixel(*image, 5, 0), kWhite);
    EXPECT_EQ(ImagePixel(*image, 11, 9), kWhite);
}

// Renders a group at the first fill of a page, in the middle of the page's drawing.
class GroupInPageDevice : public OnePassDevice {
public:
    using OnePassDevice::OnePassDevice;
    void FillPath() override {
        // Taken first: the group's own fill comes back here.
        if (PdfEngine::CmdList* list = std::exchange(commands, nullptr)) {
            group.reset(RenderGroup(*list, PdfMatrix(1, 0, 0, 1, 50, 80), v5r::Rect(50, 80, 20, 20),
                                    nullptr));
            clipsAfterGroup = GetClipStack().size();
        }
        OnePassDevice::FillPath();
    }
    PdfEngine::CmdList* commands = nullptr;
    std::unique_ptr<PdfImage> group;
    std::size_t clipsAfterGroup = 0;
};

// The page's surfaces, clip stack and clip mask come back after a group rendered inside it:
// the page's fill stays inside its clip, and the group, which lies outside that clip, is
// painted whole and only into its image.
TEST_F(RenderImage, GroupInsideAPageLeavesThePageAsItWas) {
    GroupInPageDevice device(200, 200);
    device.AttachPage(Open("[0 0 200 200]", "0 0 100 100 re W n 0 1 0 rg 0 0 200 200 re f"));
    std::unique_ptr<PdfEngine::CmdList> commands = Commands(device, "1 0 0 rg 0 0 10 20 re f");
    device.commands = commands.get();
    device.Render(0);
    ASSERT_TRUE(device.group);
    EXPECT_EQ(device.clipsAfterGroup, 1u);
    EXPECT_EQ(ImagePixel(*device.group, 0, 0), kRed);
    EXPECT_EQ(ImagePixel(*device.group, 9, 19), kRed);
    EXPECT_EQ(ImagePixel(*device.group, 10, 0), kWhite);
    EXPECT_EQ(device.At(10, 150), kGreen);
    EXPECT_EQ(device.At(99, 199), kGreen);
    EXPECT_EQ(device.At(150, 150), kWhite);
    EXPECT_EQ(device.At(10, 50), kWhite);
    EXPECT_EQ(device.At(55, 85), kWhite);
    EXPECT_EQ(device.onePassBlits, 0);
}

}  // namespace
