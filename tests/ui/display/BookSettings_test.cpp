// The book's own settings on the page the view shows: its link frame styles (the yellow pages
// hide links outside articles) and its selection colour on the caret line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

using varolis::testing::YellowPagesFrame;

// The pixels of the picture within two steps of the colour in each channel.
std::size_t CountNear(const wxImage& picture, int red, int green, int blue) {
    std::size_t count = 0;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            count += std::abs(picture.GetRed(x, y) - red) <= 2 &&
                             std::abs(picture.GetGreen(x, y) - green) <= 2 &&
                             std::abs(picture.GetBlue(x, y) - blue) <= 2
                         ? 1
                         : 0;
        }
    }
    return count;
}

class BookSettings : public YellowPagesFrame {
protected:
    MFC_Controls::PdfCtrl& page() { return *view().GetPageControl(); }
};

TEST_F(BookSettings, TheYellowPagesShowNoFramesAroundLinksOutsideArticles) {
    ASSERT_EQ(view().GetPageIndex(), 0);
    ASSERT_GT(page().GetPage() ? 1 : 0, 0);
    const wxImage shown = page_testing::Grab(page());
    varolis::testing::SaveForInspection(shown, "yellow-links");
    // The device's own frames: magenta around links to pages, blue around other links.
    EXPECT_EQ(CountNear(shown, 200, 0, 200), 0u);
    EXPECT_EQ(CountNear(shown, 0, 0, 255), 0u);
}

TEST_F(BookSettings, TheCaretLineTakesTheBooksSelectionColour) {
    for (int turn = 0; turn < 3; ++turn) Click(*view().GetButton(KvView::kNextPage));
    ASSERT_EQ(view().GetPageIndex(), 3);
    const wxRect area = page().GetScreenRect();
    for (int step = 4; step < 40 && !page().HasSelection(); ++step) {
        ClickAt(wxPoint(area.GetLeft() + area.GetWidth() * (1 + step % 3) / 5,
                        area.GetTop() + area.GetHeight() * step / 40));
    }
    ASSERT_TRUE(page().HasSelection()) << "no click put the caret on a word";
    const wxImage shown = page_testing::Grab(page());
    varolis::testing::SaveForInspection(shown, "yellow-caret");
    // The caret line multiplies the paper, RGB(255,245,184), toward the selection colour: a
    // quarter of the way to the yellow pages' RGB(0,128,255), not to the default red.
    ASSERT_GT(CountNear(shown, 255, 245, 184), 10000u) << "the listings page's paper";
    EXPECT_GT(CountNear(shown, 192, 216, 184), 100u);
    EXPECT_EQ(CountNear(shown, 255, 184, 138), 0u);
}

}  // namespace
