// The page control's painted page agrees with pdftoppm at the same resolution, by the render
// tests' measure, at fit page, fit width, 100 % and 300 % (scrolled into the page) and with the
// page turned by /Rotate 90; scrolling repaints from the picture cache without rendering.
#include <gtest/gtest.h>

#include "tests/testing/Peers.h"
#include "tests/ui/page/PageFixture.h"

namespace {

using namespace page_testing;

struct RenderCase {
    // Serves twice: as the test's name, so it must be unique and hold only letters, digits and
    // underscores, and as part of the label given to the picture comparison.
    const char* name;
    const char* file;  // under the sample books, or the corpus when it starts with '@'
    // A positive value is a scale, so 3.0 is 300 %; 0 asks for fit width and -1 for fit page.
    double zoom;
    int h;
    int v;
};

// The plain TESTs below can share this suite name because the parameterised tests run as
// "Zooms/PdfCtrlRender".
class PdfCtrlRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P(PdfCtrlRender, AgreesWithPdftoppm) {
    VAROLIS_REQUIRE_PROGRAMS("pdftoppm");
    const RenderCase& c = GetParam();
    fs::path file = kBooks / c.file;
    // An '@' file replaces the path just built: "@bug1065245.pdf" becomes bug1065245.pdf in the
    // corpus's pdf folder. A machine without the corpus skips the case, while a missing sample
    // book fails at the assertion below.
    if (c.file[0] == '@') {
        const fs::path corpus = varolis::testing::CorpusDir();
        if (!fs::exists(corpus / "pdf")) GTEST_SKIP() << "no corpus at " << corpus;
        file = corpus / "pdf" / (c.file + 1);
    }
    ASSERT_TRUE(fs::exists(file)) << file;
    // Declared before the frame so that it is destroyed after it: the document is still open while
    // the control showing its page is torn down.
    OpenDocument doc(file);
    FrameHolder frame;
    frame->control->SetPage(doc.Page(0));
    frame->control->SetZoom(c.zoom);
    frame->control->ScrollTo(c.h, c.v);
    const auto d = PaintedAgainstPdftoppm(*frame->control, file, 0, std::string("render_") + c.name);
    // The two limits complement each other: 2 % of the pixels wrong by 100 levels would add only 2
    // to the mean and pass the first, so the share of far pixels is limited to 1 % as well.
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, PdfCtrlRender,
    ::testing::Values(RenderCase{"white_fit_page", "WHP26/white/white.pdf", -1, 0, 0},
                      RenderCase{"white_fit_width", "WHP26/white/white.pdf", 0, 0, 0},
                      RenderCase{"white_100", "WHP26/white/white.pdf", 1.0, 0, 0},
                      RenderCase{"white_300", "WHP26/white/white.pdf", 3.0, 400, 900},
                      RenderCase{"yellow_fit_width", "yel26/yellow/yellow.pdf", 0, 0, 200},
                      RenderCase{"marine_fit_page", "CAT26/cat/marine.pdf", -1, 0, 0},
                      RenderCase{"science_300", "TXT26/text/science.pdf", 3.0, 300, 300},
                      RenderCase{"corpus_text_fit_width", "@javauninstall-7r.pdf", 0, 0, 0},
                      RenderCase{"corpus_images_100", "@bug1065245.pdf", 1.0, 0, 0}),
    [](const ::testing::TestParamInfo<RenderCase>& info) { return info.param.name; });

TEST(PdfCtrlRender, RotatedPageAgreesWithPdftoppm) {
    VAROLIS_REQUIRE_PROGRAMS("pdftoppm", "qpdf");
    varolis::testing::ScratchDir scratch;
    const fs::path rotated = scratch.path() / "rotated.pdf";
    // qpdf counts pages from 1, so this turns the page that doc.Page(0) returns.
    ASSERT_EQ(varolis::testing::RunProgram({"qpdf", "--rotate=+90:1", kWhitePages.string(), rotated.string()}), 0);
    for (const double zoom : {-1.0, 0.0, 1.0}) {
        // A fresh document and control for each zoom, so no picture cached at one zoom can serve
        // the next.
        OpenDocument doc(rotated);
        FrameHolder frame;
        frame->control->SetPage(doc.Page(0));
        frame->control->SetZoom(zoom);
        const MFC_Controls::PageLayout& layout = frame->control->GetLayout();
        EXPECT_GT(layout.imageWidth, layout.imageHeight) << "a letter page turned on its side";
        const auto d = PaintedAgainstPdftoppm(*frame->control, rotated, 0, "render_rotated_" + std::to_string(int(zoom)));
        EXPECT_LT(d.meanChannel, 3.0) << zoom;
        EXPECT_LT(d.farShare, 0.01) << zoom;
    }
}

TEST(PdfCtrlRender, ScrollingAndReturningRepaintFromTheCache) {
    OpenDocument doc(kWhitePages);
    FrameHolder frame;
    PdfCtrl& control = *frame->control;
    // Pictures rendered at idle would make the counts below depend on timing.
    control.SetRenderAhead(false);
    control.SetPage(doc.Page(0));
    control.SetZoom(0);
    // Rendering waits for a paint, so each step needs a grab before its count is read.
    page_testing::Grab(control);
    ASSERT_EQ(control.GetRenderCount(), 1);
    for (int v = 0; v < 600; v += 150) {
        control.ScrollTo(0, v);
        page_testing::Grab(control);
    }
    EXPECT_EQ(control.GetRenderCount(), 1) << "scrolling renders nothing";
    // Adds a second picture beside the fit-width one; going back to zoom 0 must then find the
    // first, leaving the count at 2.
    control.SetZoom(1.5);
    page_testing::Grab(control);
    EXPECT_EQ(control.GetRenderCount(), 2) << "a zoom change renders once";
    control.SetZoom(0);
    page_testing::Grab(control);
    EXPECT_EQ(control.GetRenderCount(), 2) << "the earlier zoom is still cached";
    EXPECT_LE(control.GetPictures().GetCount(), MFC_Controls::PagePictureCache::kMaxPictures);
}

TEST(PdfCtrlRender, PagesTurnedPastBeforeAPaintAreNeverRendered) {
    OpenDocument doc(kWhitePages);
    FrameHolder frame;
    PdfCtrl& control = *frame->control;
    control.SetRenderAhead(false);
    // No paint happens between these calls, so only the last page, index 5, is left to render at
    // the grab.
    for (int page = 0; page < 6; ++page) control.SetPage(doc.Page(page));
    page_testing::Grab(control);
    EXPECT_EQ(control.GetRenderCount(), 1);
    EXPECT_EQ(control.GetShownPage()->GetPageIndex(), 5);
}

TEST(PdfCtrlRender, TheNextPageIsRenderedAheadAtIdleAndTurnsWithoutRendering) {
    const fs::path catalog = kBooks / "CAT26" / "cat" / "marine.pdf";
    OpenDocument doc(catalog);
    FrameHolder frame;
    PdfCtrl& control = *frame->control;
    control.SetZoom(0);
    control.SetPage(doc.Page(0));
    page_testing::Grab(control);
    // Idle work needs a running event loop, which the test has to pump itself.
    varolis::testing::PumpUntil([&] { return control.GetRenderAheadCount() > 0; },
                                "the next page rendered ahead");
    ASSERT_EQ(control.GetRenderAheadCount(), 1);
    // Read after the render ahead has finished, so the later comparison measures the page turn
    // alone.
    const int rendered = control.GetRenderCount();
    control.SetPage(doc.Page(1));
    // This paints the control, so the count must be checked after it; the limits below also show
    // that the cached picture is really the second page.
    const auto d = PaintedAgainstPdftoppm(control, catalog, 1, "render_ahead_page2");
    EXPECT_EQ(control.GetRenderCount(), rendered) << "the page rendered ahead is painted from the cache";
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, 0.01);
}

}  // namespace
