/*
 * Exercises a device that draws into a graphics context owned by the caller, and checks it by
 * reading pixels, rectangles and pen styles back. The stroke tests attach a context with SetDC,
 * set the area with SetClipRect, call BeginPage, fill the engine's state and stroke, and the black
 * pixels then show up in the window behind the context. Dash lengths pass through the current
 * matrix and are rounded to whole pixels before they reach the pen. The last test goes the whole
 * way from a built document through Render.
 */
#include "pdf/devices/PdfDevice_for_DType_Win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/pdf/devices/WinDevice.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using win_testing::WinDevice;

// Each length is rounded with the error left by the one before it, and the list is repeated until
// that error is used up. For 1.25 the steps are 1 (0.25 left), 1.5 to 2 (-0.5 left), 0.75 to 1
// (-0.25 left) and 1.0 to 1 (nothing left), so the style has four entries.
TEST(PdfDevice_for_DType_Win, DashStyleCarriesTheRoundingError) {
    struct Case {
        std::vector<double> lengths;
        std::vector<std::uint32_t> style;
    };
    const Case cases[] = {
        // Every repetition is exact: the first count wins.
        {{3, 5}, {3, 5}},
        // The carried error is 0 after one repetition.
        {{1.5, 1.5}, {2, 1}},
        // 0.4 rounds to the minimum of one pixel; two entries allow five repetitions.
        {{2.5, 2.5}, {3, 2}},
        {{1.25}, {1, 2, 1, 1}},
        {{0.4, 0.4}, {1, 1}},
        // Seventeen entries: one repetition, cut to the sixteen entries a pen takes.
        {std::vector<double>(17, 2.0), std::vector<std::uint32_t>(16, 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PdfDevice_for_DType_Win::DashStyle(c.lengths), c.style)
            << "first length " << c.lengths.front();
    }
}

TEST(PdfDevice_for_DType_Win, WithoutAContextTheClipBoxIsZeroAndCopiesGoNowhere) {
    WinDevice device;
    // The rectangles start with other values, so a call that left its argument untouched would
    // fail here.
    v5r::Rect clip(1, 2, 3, 4);
    EXPECT_EQ(device.GetClipBox(clip), v5r::Rect());
    v5r::Rect rect(1, 2, 3, 4);
    EXPECT_EQ(device.GetDeviceRect(rect), v5r::Rect());
    device.SetClipRect(v5r::Rect(0, 0, 10, 10));
    EXPECT_EQ(device.GetClipBox(clip), v5r::Rect());
    device.BeginPage();
    device.Blit(0, 0, 4, 1);
    device.EndPage();
    EXPECT_EQ(device.GetStrokeBitmap(), nullptr);
}

}  // namespace

namespace {

// Sets a stroke in the engine's state: colour, dash lengths, the path (0, y) to (length, y)
// in user space, and the current matrix.
void SetDashedLine(PdfDevice& device, PdfPath& path, std::vector<double> dash,
                   const PdfMatrix& ctm) {
    PdfGraphicsState& state = device.GetEngine()->GetState();
    state.strokeSpace = device.GetDefaultColorSpace();
    state.strokeColor = PdfColor{{0, 0, 0, 0, 0}};
    state.dash = std::move(dash);
    state.ctm = ctm;
    state.lineWidth = 1;
    state.lineWidthInt = 1;
    state.lineCap = 0;
    // The state holds a pointer, so the path must outlive the stroke. Its points are already in
    // device space; the matrix is still needed to scale the dash lengths.
    state.path = &path;
}

// One character for each pixel, '#' where red is 0. That tells black from white, which is all
// these tests draw.
std::string WindowRow(const gdi::Window& window, std::int32_t y, std::int32_t width) {
    std::string text;
    for (std::int32_t x = 0; x < width; ++x) text += window.GetPixel(x, y).red == 0 ? '#' : '.';
    return text;
}

std::string WindowColumn(const gdi::Window& window, std::int32_t x, std::int32_t height) {
    std::string text;
    for (std::int32_t y = 0; y < height; ++y) text += window.GetPixel(x, y).red == 0 ? '#' : '.';
    return text;
}

TEST(PdfDevice_for_DType_Win, ClipRectanglesAreRoundedOntoTheContext) {
    struct Case {
        v5r::Rect rect;
        gdi::RectL clip;
    };
    // Position and size are rounded separately: 2.5 and 4.5 become 3 and 5, so the right edge is
    // 8, although 2.5 + 4.5 is 7. In the last case -0.6 becomes 0, not -1, which keeps the right
    // edge at 50, and the height of 200 is cut to the window's 80.
    const Case cases[] = {
        {{0.4, 0.4, 9.6, 9.6}, {0, 0, 10, 10}},
        {{2.5, 3.49, 4.5, 4.4}, {3, 3, 8, 7}},
        {{-0.6, 0, 50, 200}, {0, 0, 50, 80}},
    };
    gdi::Window window(100, 80);
    const gdi::WindowDC held = PdfDevice_for_DType_Win::AcquireWindowDC(window);
    WinDevice device;
    device.SetDC(held.Get());
    for (const Case& c : cases) {
        // The last case is larger than the two before it, so it passes only if a new clip replaces
        // the old one instead of being intersected with it.
        device.SetClipRect(c.rect);
        gdi::RectL clip;
        held.Get()->GetClipBox(clip);
        EXPECT_EQ(clip, c.clip) << c.rect.x << " " << c.rect.y;
        v5r::Rect box;
        device.GetClipBox(box);
        EXPECT_EQ(box, v5r::Rect(c.clip.left, c.clip.top, c.clip.right - c.clip.left,
                                 c.clip.bottom - c.clip.top));
    }
}

TEST(PdfDevice_for_DType_Win, DeviceRectangleComesFromTheWindowOrTheClipBox) {
    gdi::Window window(100, 80);
    window.SetScrollPos(gdi::kSbHorz, 30);
    window.SetScrollPos(gdi::kSbVert, 40);
    const gdi::WindowDC held = PdfDevice_for_DType_Win::AcquireWindowDC(window);
    WinDevice device;
    device.SetDC(held.Get());
    v5r::Rect rect;
    // The scroll position becomes the origin, and the size is the window's.
    EXPECT_EQ(device.GetDeviceRect(rect), v5r::Rect(30, 40, 100, 80));

    // A context of no window answers its clip box.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 60, 50);
    auto bare = gdi::DeviceContext::CreateForSurface(surface);
    // Drops the test's own reference. The context is still used below, so it has to hold one
    // itself.
    cairo_surface_destroy(surface);
    device.SetDC(bare.get());
    device.SetClipRect(v5r::Rect(5, 5, 20, 10));
    EXPECT_EQ(device.GetDeviceRect(rect), v5r::Rect(5, 5, 20, 10));
    // The context is declared after the device and is destroyed first, so it is detached here
    // while it still exists.
    device.SetDC(nullptr);
}

// A window device of 64 x 32 pixels drawing one line of 20 pixels.
class WinDeviceStrokes : public ::testing::Test {
protected:
    void SetUp() override {
        device.SetDC(held.Get());
        device.SetClipRect(v5r::Rect(0, 0, 64, 32));
    }
    // The order of these members matters: the context needs the window when it is built, and
    // destruction in reverse takes the device down before the context it draws to.
    gdi::Window window{64, 32};
    gdi::WindowDC held{window};
    WinDevice device;
    PdfPath path;
};

// The last case scales by 1.2: the lengths 1 and 1.5 become 1.2 and 1.8, which round to 1 and,
// with 0.2 carried, 2. Its line is 24 pixels long, so eight dashes fit, one every three rows.
// Reading 27 pixels also shows that nothing is drawn past the end.
TEST_F(WinDeviceStrokes, DashedLinesMatchTheirPatternThroughTheStrokeBitmap) {
    struct Case {
        std::vector<double> dash;
        PdfMatrix ctm;
        bool vertical;
        std::vector<std::uint32_t> style;
        std::string pixels;
    };
    // The line runs from user (0, 5) to (20, 5): along row 5, or down column 5 under a
    // quarter turn (where the x component of the mapped unit vector is 0).
    const Case cases[] = {
        {{3, 5}, PdfMatrix(1, 0, 0, 1, 0, 0), false, {3, 5}, "###.....###.....###........"},
        {{1.5, 1.5}, PdfMatrix(1, 0, 0, 1, 0, 0), false, {2, 1}, "##.##.##.##.##.##.##......."},
        {{3, 5}, PdfMatrix(0, 1, -1, 0, 10, 0), true, {3, 5}, "###.....###.....###........"},
        {{1, 1.5}, PdfMatrix(0, 1.2, -1.2, 0, 11, 0), true, {1, 2}, "#..#..#..#..#..#..#..#....."},
    };
    for (const Case& c : cases) {
        device.BeginPage();
        path.Clear();
        const v5r::Point start = c.ctm.TransformPoint({0, 5});
        path.MoveTo(start.x, start.y);
        const v5r::Point end = c.ctm.TransformPoint({20, 5});
        path.LineTo(end.x, end.y);
        SetDashedLine(device, path, c.dash, c.ctm);
        device.StrokePath();
        EXPECT_EQ(device.GetLastPenStyle(), c.style) << c.dash.front();
        const std::string drawn =
            c.vertical ? WindowColumn(window, 5, 27) : WindowRow(window, 5, 27);
        EXPECT_EQ(drawn, c.pixels) << c.dash.front();
        device.EndPage();
        // The next case starts from a white window.
        cairo_surface_t* white = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        std::uint32_t* pixel =
            reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(white));
        *pixel = 0xFFFFFFFF;
        // Cairo has to be told about pixels written directly into a surface's memory before the
        // surface is used again.
        cairo_surface_mark_dirty(white);
        // The single white pixel is stretched over the whole window.
        held.Get()->PaintPixels(white, 0, 0, 64, 32);
        cairo_surface_destroy(white);
    }
}

TEST_F(WinDeviceStrokes, WithoutStyledPensDashedLinesAreSolidStillThroughThePen) {
    device.SetStyledPens(false);
    device.BeginPage();
    path.MoveTo(0, 5);
    path.LineTo(20, 5);
    SetDashedLine(device, path, {3, 5}, PdfMatrix(1, 0, 0, 1, 0, 0));
    device.StrokePath();
    EXPECT_TRUE(device.GetLastPenStyle().empty());
    EXPECT_EQ(WindowRow(window, 5, 24), std::string(20, '#') + "....");
    device.EndPage();
}

TEST_F(WinDeviceStrokes, TheStrokeBitmapIsMadeAtTheFirstDashedLineAndLivesForOnePage) {
    device.BeginPage();
    EXPECT_EQ(device.GetStrokeBitmap(), nullptr);
    path.MoveTo(0, 5);
    path.LineTo(20, 5);
    SetDashedLine(device, path, {3, 5}, PdfMatrix(1, 0, 0, 1, 0, 0));
    device.StrokePath();
    // This pointer is good until EndPage, after which the device answers null.
    const gdi::Bitmap* bitmap = device.GetStrokeBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), device.GetColorPlane().record.width);
    EXPECT_EQ(bitmap->Height(), device.GetColorPlane().record.height);
    EXPECT_EQ(bitmap->BitCount(), 8);
    ASSERT_EQ(bitmap->Palette().size(), 2u);
    EXPECT_EQ(bitmap->Palette()[1].red, 255);
    const gdi::BitmapInfoHeader& header = device.GetCopyHeader();
    EXPECT_EQ(header.size, 40u);
    EXPECT_EQ(header.bitCount, 24);
    EXPECT_EQ(header.xPelsPerMeter, 640);
    // The copy header describes the 24-bit colour plane, not the 8-bit stroke bitmap, so its image
    // size must match that plane's buffer.
    EXPECT_EQ(header.sizeImage, device.GetColorPlane().buffer.size());
    device.EndPage();
    EXPECT_EQ(device.GetStrokeBitmap(), nullptr);
}

}  // namespace

namespace {

// On a page turned a quarter, dashes and pen widths drawn along the page's x axis run down
// the device's y axis and keep their lengths.
TEST(PdfDevice_for_DType_Win, DashesOnARotatedPageKeepTheirLengths) {
    varolis::testing::ScratchDir scratch;
    varolis::testing::PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 100] >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /Rotate 90 /Resources << >> /Contents 4 0 R >>");
    f.AddStream(4, "", "0 0 0 RG 2 w [3 5] 0 d 10 50 m 58 50 l S");
    f.SetTrailer("/Root 1 0 R");
    const auto file = scratch.Write("rotated.pdf", f.Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(file.string(), false, 3));

    gdi::Window window(200, 200);
    const gdi::WindowDC held = PdfDevice_for_DType_Win::AcquireWindowDC(window);
    WinDevice device;
    device.SetDC(held.Get());
    device.AttachPage(document.GetPage(0));
    device.SetZoom(2);
    device.Render(0);
    device.AttachPage(nullptr);
    // At zoom 2 the lengths 3 and 5 become 6 and 10 pixels.
    EXPECT_EQ(device.GetLastPenStyle(), (std::vector<std::uint32_t>{6, 10}));

    // The drawn pixels: four columns wide, and dashes of six rows every sixteen.
    std::int32_t left = 200, right = -1;
    std::vector<bool> rows(200, false);
    for (std::int32_t y = 0; y < 200; ++y) {
        for (std::int32_t x = 0; x < 200; ++x) {
            if (window.GetPixel(x, y).red != 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            rows[static_cast<std::size_t>(y)] = true;
        }
    }
    // If nothing was drawn, the starting values give -200 here, so an empty window cannot pass.
    EXPECT_EQ(right - left + 1, 4);
    std::vector<int> runs;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (!rows[y]) continue;
        // A run starts at a marked row with no marked row above it. Row 0 is tested first because
        // y is unsigned and y - 1 would wrap.
        if (y == 0 || !rows[y - 1]) runs.push_back(0);
        ++runs.back();
    }
    // The line is 48 units long, 96 pixels at zoom 2, which holds six periods of 16 rows, each
    // with one dash of six rows.
    EXPECT_EQ(runs, std::vector<int>(6, 6));
}

}  // namespace
