// What the page control holds while the user turns pages with the page after rendered ahead:
// never more pictures than the cache keeps, no render planes between renders, and no picture
// memory beside the kept pictures (the picture dropped for a new page lends it its pixels).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/ui/page/PageFixture.h"
#include "tests/ui/pageturn/MarkedPages.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/page/PictureMemory.h"

namespace {

using namespace page_testing;
using MFC_Controls::PagePictureCache;
using MFC_Controls::PictureMemory;

constexpr int kPages = 8;

TEST(PdfCtrlMemory, TurningPagesHoldsTheKeptPicturesAndNothingBeside) {
    varolis::testing::ScratchDir scratch;
    OpenDocument doc(WriteMarkedPages(scratch.path() / "marked.pdf", kPages, 0));
    FrameHolder frame;
    PdfCtrl& control = *frame->control;
    control.SetZoom(0);
    for (int page = 0; page < kPages; ++page) {
        control.SetPage(doc.Page(page));
        const wxImage painted = Grab(control);
        const int ahead = std::min(page + 1, kPages - 1);
        varolis::testing::PumpUntil(
            [&] { return control.GetRenderAheadCount() >= ahead; },
            "the page after page " + std::to_string(page) + " rendered ahead");
        const v5r::Point marker = control.PageToDevicePoint({MarkerX(page), kMarkerY});
        EXPECT_LT(painted.GetRed(static_cast<int>(marker.x), static_cast<int>(marker.y)), 64)
            << page;
        EXPECT_LE(control.GetPictures().GetCount(), PagePictureCache::kMaxPictures) << page;
        EXPECT_TRUE(control.GetDevice().GetColorPlane().buffer.empty())
            << "planes held after page " << page;
        EXPECT_EQ(PictureMemory::GetSpareBytes(), 0u)
            << "picture memory beside the cache after page " << page;
    }
    EXPECT_EQ(control.GetRenderCount(), 1) << "every page after the first was rendered ahead";
    control.SetPage(nullptr);
}

}  // namespace
