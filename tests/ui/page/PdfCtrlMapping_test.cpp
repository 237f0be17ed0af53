// Points round-trip between page space, page-image pixels and client pixels at several zooms,
// scrolls and rotations; a page whose box has no size shows blank and still maps.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/page/PageFixture.h"
#include "tests/ui/page/TestPdfs.h"

namespace {

using namespace page_testing;

// Maps points through a live control and compares the results with its layout and scroll position.
// A page point becomes a page-image pixel, and adding the view area's corner and subtracting the
// scroll gives the client pixel. The way back starts from the image pixel, not the client one.
// Each case sets a zoom, a scroll to ask for and whether the page is turned; a separate test
// covers pages whose box has no area.
struct MappingCase {
    double zoom;
    int h;
    int v;
    bool rotated;
};

class PdfCtrlMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(PdfCtrlMapping, PointsRoundTrip) {
    const MappingCase& c = GetParam();
    varolis::testing::ScratchDir scratch;
    fs::path file = kWhitePages;
    if (c.rotated) {
        file = scratch.path() / "rotated.pdf";
        // Turns page 1 by 90 degrees in a copy, leaving the sample file as it is.
        ASSERT_EQ(varolis::testing::RunProgram({"qpdf", "--rotate=+90:1", kWhitePages.string(), file.string()}), 0);
    }
    OpenDocument doc(file);
    FrameHolder frame;
    PdfCtrl& control = *frame->control;
    control.SetPage(doc.Page(0));
    control.SetZoom(c.zoom);
    control.ScrollTo(c.h, c.v);
    std::int32_t h = 0;
    std::int32_t v = 0;
    // The position is read back because the control may clamp what was asked. The turned page at
    // fit width is about 771 pixels high and fits the view, so its case's 100 becomes 0.
    control.GetScrollPos(h, v);
    const MFC_Controls::PageLayout& layout = control.GetLayout();
    for (const v5r::Point page : {v5r::Point{0, 0}, v5r::Point{612, 792}, v5r::Point{100.25, 700.5},
                                  v5r::Point{306, 396}}) {
        const v5r::Point image = control.PageToWindow(page);
        const v5r::Point client = control.PageToDevicePoint(page);
        // The mapping keeps fractions of a pixel, hence the tiny tolerance; rounding to whole
        // pixels anywhere would fail here.
        EXPECT_NEAR(client.x, image.x + layout.viewArea.left - h, 1e-6);
        EXPECT_NEAR(client.y, image.y + layout.viewArea.top - v, 1e-6);
        const v5r::Point back = control.WindowToPage(image);
        EXPECT_NEAR(back.x, page.x, 1e-6) << c.zoom << " " << c.rotated;
        EXPECT_NEAR(back.y, page.y, 1e-6) << c.zoom << " " << c.rotated;
    }
    // The page's corners land on the page image's corners.
    const v5r::Rect corners = control.PageToDeviceRect(v5r::Rect(0, 0, 612, 792));
    EXPECT_NEAR(corners.x, layout.viewArea.left - h, 1.0);
    EXPECT_NEAR(corners.y, layout.viewArea.top - v, 1.0);
    // Image sizes are whole pixels while the mapped size is not, so they may differ by up to one.
    // On the turned page the corners change places, and the rectangle must still come back with
    // its top-left corner and a positive size.
    EXPECT_NEAR(corners.width, layout.imageWidth, 1.0);
    EXPECT_NEAR(corners.height, layout.imageHeight, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Zooms, PdfCtrlMapping,
                         ::testing::Values(MappingCase{-1, 0, 0, false}, MappingCase{0, 0, 300, false},
                                           MappingCase{0.5, 0, 0, false}, MappingCase{2.5, 250, 700, false},
                                           MappingCase{-1, 0, 0, true}, MappingCase{0, 0, 100, true},
                                           MappingCase{2.5, 600, 300, true}));

TEST(PdfCtrlMapping, APageWithoutSizeShowsBlankAndMaps) {
    varolis::testing::ScratchDir scratch;
    // No size at all, a width without height, and a height without width away from the origin.
    for (const char* box : {"0 0 0 0", "0 0 612 0", "100 100 100 500"}) {
        OpenDocument doc(WritePageOfBox(scratch.path(), box));
        FrameHolder frame;
        PdfCtrl& control = *frame->control;
        control.SetPage(doc.Page(0));
        for (const double zoom : {-1.0, 0.0, 2.0}) {
            control.SetZoom(zoom);
            const wxImage picture = page_testing::Grab(control);
            varolis::testing::SaveForInspection(picture, "blank_page");
            // Grab has just painted the control, so a count of zero shows that painting did not
            // try to render the page.
            EXPECT_EQ(control.GetRenderCount(), 0) << box;
            EXPECT_EQ(varolis::testing::PixelAt(picture, 500, 400), *wxWHITE) << box;
            const v5r::Point page = control.WindowToPage({10, 10});
            // A scale of zero would turn up here as an infinity or a NaN.
            EXPECT_TRUE(std::isfinite(page.x) && std::isfinite(page.y)) << box;
            const v5r::Point image = control.PageToWindow({10, 10});
            EXPECT_TRUE(std::isfinite(image.x) && std::isfinite(image.y)) << box;
        }
    }
}

}  // namespace
