/*
 * Checks the raster device at two levels. The first tests put paths, colours and clips into the
 * engine's graphics state by hand, call the drawing methods directly, and look at the clip stack,
 * the mask flag or the pixels PixelDevice gathers. The RasterPages tests write the small PDF made
 * by Pages to a scratch folder, attach one of its pages and run a whole Render; BandDevice records
 * how the page is cut into bands and whether the clip is put back at the end, after an abort and
 * after an exception.
 */
#include "pdf/devices/PdfDevice_for_DType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/devices/PixelDevice.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using raster_testing::PixelDevice;
using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

// Remembers the clip rectangles it is given and the renders it ends; aborts from a given
// band on.
class BandDevice : public PixelDevice {
public:
    using PixelDevice::PixelDevice;
    // Passes the rectangle on as well as recording it, because GetClipBox answers from the copy
    // the base class stores; without that call the device would go on reporting its old clip.
    void SetClipRect(v5r::Rect rect) override {
        clips.push_back(rect);
        PixelDevice::SetClipRect(rect);
    }
    void EndRender(std::int32_t) override { ++endRenders; }
    std::int32_t IsAborted() override {
        return abortFrom > 0 && GetBandCount() >= abortFrom ? 1 : 0;
    }

    std::vector<v5r::Rect> clips;
    int endRenders = 0;
    int abortFrom = 0;
};

// Puts a plain colour and a path into the state that FillPath and ClipPath work from. The state
// holds the address of the path, so the path must outlive the drawing calls made with it.
void SetFill(PdfDevice& device, PdfRGB rgb, PdfPath& path) {
    PdfGraphicsState& state = device.GetEngine()->GetState();
    state.fillSpace = device.GetDefaultColorSpace();
    state.fillColor = PdfColor{{rgb.red, rgb.green, rgb.blue, 0, 0}};
    state.fillPattern = nullptr;
    state.path = &path;
}

TEST(PdfDevice_for_DType, BlendRoundsTowardMinusInfinity) {
    struct Case {
        int fresh, old, weight, expected;
    };
    // Weight is the share of the old value: 0 gives fresh, 255 gives old. The rows fit fresh -
    // floor((fresh - old) * weight / 256). For {0, 255, 128} that is 0 - floor(-127.5) = 128,
    // where cutting towards zero would give 127.
    const Case cases[] = {
        {0, 255, 128, 128}, {255, 0, 128, 128}, {0, 1, 1, 1}, {10, 200, 0, 10}, {10, 200, 255, 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PdfDevice_for_DType::Blend(static_cast<std::uint8_t>(c.fresh),
                                             static_cast<std::uint8_t>(c.old),
                                             static_cast<std::uint8_t>(c.weight)),
                  c.expected)
            << c.fresh << " " << c.old << " " << c.weight;
    }
}

TEST(PdfDevice_for_DType, NearlyRepeatedColoursTakeTheMaskedRoute) {
    PixelDevice device(40, 40);
    device.BeginPage();
    PdfPath path;
    path.MoveTo(2, 2);
    path.LineTo(20, 2);
    path.LineTo(20, 20);
    path.ClosePath();
    struct Step {
        PdfRGB color;
        bool masked;
    };
    // The order matters, since the steps share one device: (10, 10, 10) takes the masked route the
    // first time and not when it is repeated exactly. The small move to 20 is masked again, the
    // jump to (200, 0, 0) is not.
    const Step steps[] = {
        {{10, 10, 10}, true},
        {{10, 10, 10}, false},
        {{20, 20, 20}, true},
        {{200, 0, 0}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(int(step.color.red));
        SetFill(device, step.color, path);
        device.FillPath();
        EXPECT_EQ(device.GetMaskedPaint(), step.masked);
    }
}

// The mask is made again only when a restore takes a clip away: a state saved and restored
// around drawing alone (as around each line of text) keeps it.
TEST(PdfDevice_for_DType, RestoreRemakesTheMaskOnlyWhenAClipGoes) {
    PixelDevice device(8, 8);
    device.BeginPage();
    PdfPath path;
    path.MoveTo(1, 1);
    path.LineTo(6, 1);
    path.LineTo(6, 6);
    SetFill(device, {255, 0, 0}, path);
    device.FillPath();
    ASSERT_FALSE(device.IsMaskStale());
    device.RestoreState();
    EXPECT_TRUE(device.GetClipStack().empty());
    EXPECT_FALSE(device.IsMaskStale());
    device.SaveState();
    device.FillPath();
    device.RestoreState();
    EXPECT_FALSE(device.IsMaskStale());
    // The stack grows to five entries here: save, clip, clip, save, clip. A save takes an entry of
    // its own, so the inner restore drops the last two and leaves three, and the outer one drops
    // the rest.
    device.SaveState();
    device.ClipPath();
    device.ClipPath();
    device.SaveState();
    device.ClipPath();
    // Filling brings the mask up to date with the three clips, so the stale flag seen below comes
    // from the restore.
    device.FillPath();
    ASSERT_FALSE(device.IsMaskStale());
    device.RestoreState();
    EXPECT_EQ(device.GetClipStack().size(), 3u);
    EXPECT_TRUE(device.IsMaskStale());
    device.RestoreState();
    EXPECT_TRUE(device.GetClipStack().empty());
}

// A clip set without q is a single clip entry: it still limits the fills after it.
TEST(PdfDevice_for_DType, ASingleClipEntryRestrictsFills) {
    PixelDevice device(40, 40);
    device.BeginPage();
    PdfPath clip;
    clip.MoveTo(10, 10);
    clip.LineTo(20, 10);
    clip.LineTo(20, 20);
    clip.LineTo(10, 20);
    clip.ClosePath();
    device.GetEngine()->GetState().path = &clip;
    device.ClipPath();
    PdfPath all;
    all.MoveTo(0, 0);
    all.LineTo(40, 0);
    all.LineTo(40, 40);
    all.LineTo(0, 40);
    all.ClosePath();
    SetFill(device, {0, 0, 255}, all);
    device.FillPath();
    // Path points are device pixels counted from the top, so the clip covers rows 10 to 20.
    // Counted from the bottom of the 40 rows it would cover 20 to 30 and miss this pixel.
    EXPECT_EQ(device.At(15, 15), (PdfRGB{0, 0, 255}));
    EXPECT_EQ(device.At(5, 5), (PdfRGB{255, 255, 255}));
    EXPECT_EQ(device.At(30, 15), (PdfRGB{255, 255, 255}));
}

// Images honour the clip mask, except one less than two pixels wide or high, which is copied
// whole; image masks paint their colour where their channels are 0.
TEST(PdfDevice_for_DType, ImagesDrawInsideTheClipUnlessThin) {
    PixelDevice device(40, 40);
    device.BeginPage();
    PdfPath clip;
    clip.MoveTo(0, 0);
    clip.LineTo(10, 0);
    clip.LineTo(10, 10);
    clip.LineTo(0, 10);
    clip.ClosePath();
    device.GetEngine()->GetState().path = &clip;
    device.ClipPath();
    const std::uint8_t red[] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    // Read as 2 x 2 pixels, the zeros are at the top left and bottom right, so the stencil drawn
    // at (6, 6) colours (6, 6) and (7, 7) and leaves (7, 6) white.
    const std::uint8_t mask[] = {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0};
    PdfImage thin;
    PdfImage square;
    PdfImage stencil;
    struct Case {
        PdfImage& image;
        const std::uint8_t* rgb;
        std::int32_t width;
        std::int32_t height;
    };
    for (const Case& c :
         {Case{thin, red, 1, 3}, Case{square, red, 2, 2}, Case{stencil, mask, 2, 2}}) {
        c.image.InitFromRGB(&device, c.rgb, c.width, c.height);
        c.image.MakeRGB(c.width, c.height);
        device.PrepareImage(c.image);
    }
    // One pixel wide, so it ignores the 10 x 10 clip and its third row lands on (20, 22). The
    // square at (25, 20) is two pixels wide and high, just enough to be clipped away.
    device.DrawImage(thin, 20, 20);
    device.DrawImage(square, 25, 20);
    device.DrawImage(square, 4, 4);
    device.DrawImageMask(stencil, 6, 6, PackRGB({0, 0, 255}));
    device.DrawImageMask(stencil, 30, 30, PackRGB({0, 0, 255}));
    EXPECT_EQ(device.At(20, 22), (PdfRGB{255, 0, 0}));
    EXPECT_EQ(device.At(25, 20), (PdfRGB{255, 255, 255}));
    EXPECT_EQ(device.At(5, 5), (PdfRGB{255, 0, 0}));
    EXPECT_EQ(device.At(6, 6), (PdfRGB{0, 0, 255}));
    EXPECT_EQ(device.At(7, 6), (PdfRGB{255, 255, 255}));
    EXPECT_EQ(device.At(7, 7), (PdfRGB{0, 0, 255}));
    EXPECT_EQ(device.At(30, 30), (PdfRGB{255, 255, 255}));
}

// Clip entries left without a save point to the page's commands: a new page or band, and a
// new page attached, start with an empty stack.
TEST(PdfDevice_for_DType, PageBeginAndAttachEmptyTheClipStack) {
    PixelDevice device(20, 20);
    PdfPath clip;
    clip.MoveTo(1, 1);
    clip.LineTo(5, 1);
    clip.LineTo(5, 5);
    clip.ClosePath();
    device.GetEngine()->GetState().path = &clip;
    device.ClipPath();
    ASSERT_EQ(device.GetClipStack().size(), 1u);
    device.BeginPage();
    EXPECT_TRUE(device.GetClipStack().empty());
    device.ClipPath();
    device.AttachPage(nullptr);
    EXPECT_TRUE(device.GetClipStack().empty());
}

// The blank page of a given size, and a page with a knockout bead over its left half.
std::string Pages(const std::string& mediaBox) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R /Threads [30 0 R] >>");
    // Page 0 inherits this media box; the other two pages set their own of 100 x 100, so the size
    // passed in has no effect on them.
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox " + mediaBox + " >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R >>");
    f.Add(4,
          "<< /Type /Page /Parent 2 0 R /Contents 10 0 R /B [20 0 R] /MediaBox [0 0 100 100] >>");
    f.AddStream(9, "", "");
    f.Add(5, "<< /Type /Page /Parent 2 0 R /Contents 11 0 R /MediaBox [0 0 100 100] >>");
    // The stream ends in a cm with two operands where the operator takes six. Rendering this page
    // throws, which is what the failing band test relies on.
    f.AddStream(11, "", "0 0 1 rg 0 0 50 50 re f 0 0 cm");
    f.AddStream(10, "", "0 0 1 rg 0 0 100 100 re f");
    // A thread of one bead: its next and previous links lead back to itself, and its rectangle
    // covers x from 0 to 50.
    f.Add(20, "<< /T 30 0 R /P 4 0 R /N 20 0 R /V 20 0 R /R [0 0 50 100] >>");
    f.Add(30, "<< /Type /Thread /F 20 0 R /I << /Title (** Knockout **) >> >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

class RasterPages : public ::testing::Test {
protected:
    void Open(const std::string& mediaBox) {
        ASSERT_TRUE(document.Init(scratch.Write("pages.pdf", Pages(mediaBox)).string(), false, 3));
    }
    ScratchDir scratch;
    PdfDocument document;
};

TEST_F(RasterPages, TallPagesRenderInBandsOfTheBudget) {
    Open("[0 0 1000 3000]");
    BandDevice device(1000, 3000);
    device.AttachPage(document.GetPage(0));
    device.Render(0);
    // The bands share out the 3000 rows: 2184 in the first and the remaining 3000 - 2184 = 816 in
    // the second.
    EXPECT_EQ(device.GetBandRows(), 2184);
    EXPECT_EQ(device.GetBandCount(), 2);
    // Band clips, each cut to the page by the engine, then the saved (empty) clip again.
    ASSERT_GE(device.clips.size(), 3u);
    EXPECT_EQ(device.clips.front(), v5r::Rect(0, 0, 1000, 2184));
    EXPECT_NE(std::find(device.clips.begin(), device.clips.end(), v5r::Rect(0, 2184, 1000, 816)),
              device.clips.end());
    EXPECT_EQ(device.clips.back(), v5r::Rect());
    EXPECT_EQ(device.endRenders, 1);
}

TEST_F(RasterPages, ANarrowAreaKeepsItsClipInAFourPixelBuffer) {
    Open("[0 0 1000 3000]");
    BandDevice device(1000, 3000);
    device.AttachPage(document.GetPage(0));
    device.SetClipRect({10, 10, 1, 50});
    // Forgets the clip set by the test itself, so that front() is the first one Render sets.
    device.clips.clear();
    device.Render(0);
    EXPECT_EQ(device.GetBandCount(), 1);
    // The buffer is widened from one column to four, but the clip handed to the device must stay
    // one column wide.
    EXPECT_EQ(device.GetColorPlane().record.width, 4);
    EXPECT_EQ(device.clips.front(), v5r::Rect(10, 10, 1, 50));
}

TEST_F(RasterPages, AnAbortAfterTheFirstBandStopsButRestores) {
    Open("[0 0 1000 3000]");
    BandDevice device(1000, 3000);
    device.AttachPage(document.GetPage(0));
    device.SetClipRect({0, 0, 1000, 3000});
    device.abortFrom = 1;
    device.Render(0);
    EXPECT_EQ(device.GetBandCount(), 1);
    EXPECT_EQ(device.endRenders, 1);
    EXPECT_EQ(device.clips.back(), v5r::Rect(0, 0, 1000, 3000));
}

TEST_F(RasterPages, AFailingBandStillRestoresTheClipAndEndsTheRender) {
    Open("[0 0 100 100]");
    BandDevice device(100, 100);
    device.AttachPage(document.GetPage(2));
    device.SetClipRect({10, 10, 50, 50});
    // The exception has to reach the caller, yet the clip must be back and EndRender called by
    // then.
    EXPECT_THROW(device.Render(0), V5R_EXCEPTION);
    EXPECT_EQ(device.clips.back(), v5r::Rect(10, 10, 50, 50));
    EXPECT_EQ(device.endRenders, 1);
}

TEST_F(RasterPages, KnockoutTintsAllButTheKnockoutBeads) {
    Open("[0 0 100 100]");
    struct Case {
        PdfRGB knockout;
        PdfRGB left;
        PdfRGB right;
    };
    // White leaves the blue page as it is. Under grey 128 the right half drops from 255 to 128 in
    // blue, while x = 25 lies inside the bead and keeps its full colour.
    const Case cases[] = {
        {{255, 255, 255}, {0, 0, 255}, {0, 0, 255}},
        {{128, 128, 128}, {0, 0, 255}, {0, 0, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.knockout.red));
        PixelDevice device(100, 100);
        device.AttachPage(document.GetPage(1));
        device.SetKnockout(1, c.knockout);
        device.Render(0);
        EXPECT_EQ(device.At(25, 50), c.left);
        EXPECT_EQ(device.At(75, 50), c.right);
        // The knockout switch holds every copy to the page end: one copy of the surface.
        EXPECT_EQ(device.Blits(), 1);
    }
}

TEST_F(RasterPages, HugeDevicesAreCappedNotAllocated) {
    Open("[0 0 100000 100000]");
    BandDevice device(2000000000, 2000000000);
    device.SetZoom(200);
    device.AttachPage(document.GetPage(0));
    // One band is enough to size the surface, so the render stops there instead of working through
    // the rest of this page.
    device.abortFrom = 1;
    device.Render(0);
    const auto& plane = device.GetColorPlane();
    // The cast comes first so that the whole product is formed in size_t. The limit is checked at
    // five bytes for each pixel.
    EXPECT_LE(static_cast<std::size_t>(plane.record.width) * plane.record.height * 5,
              PdfDevice_for_DType::kMaxSurfaceBytes);
    EXPECT_GT(plane.record.height, 0);
}

}  // namespace
