// Back and forward return to the place on the page: the scroll position the user scrolled to
// with the scroll bar and the caret on the word clicked.
#include <gtest/gtest.h>

#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

using varolis::testing::YellowPagesFrame;

class History : public YellowPagesFrame {
protected:
    MFC_Controls::PdfCtrl& page() { return *view().GetPageControl(); }
    std::int32_t Vertical() {
        std::int32_t h = 0;
        std::int32_t v = 0;
        page().GetScrollPos(h, v);
        return v;
    }
};

TEST_F(History, BackReturnsToTheScrollPositionAndCaretOfThePageLeft) {
    for (int turn = 0; turn < 3; ++turn) Click(*view().GetButton(KvView::kNextPage));
    ASSERT_EQ(view().GetPageIndex(), 3);
    Click(*view().GetButton(KvView::kFitWidth));
    wxScrollBar* bar = page().GetVerticalBar();
    ASSERT_TRUE(bar->IsShown()) << "the page at fit width is taller than the view";
    const wxRect trough = bar->GetScreenRect();
    // A click in the trough below the thumb scrolls a page down.
    ClickAt(wxPoint(trough.x + trough.width / 2, trough.GetBottom() - 30));
    const std::int32_t scrolled = Vertical();
    ASSERT_GT(scrolled, 0);
    EXPECT_DOUBLE_EQ(view().GetHistory().Live().scrollY, scrolled)
        << "the view did not hear of the scroll";
    // A click that puts the caret on a word.
    const wxRect area = page().GetScreenRect();
    for (int step = 4; step < 40 && !page().HasSelection(); ++step) {
        ClickAt(wxPoint(area.GetLeft() + area.GetWidth() * (1 + step % 3) / 5,
                        area.GetTop() + area.GetHeight() * step / 40));
    }
    ASSERT_TRUE(page().HasSelection()) << "no click put the caret on a word";
    ASSERT_EQ(view().GetPageIndex(), 3) << "a click followed a link";
    std::string word;
    page().GetCaretWordText(word);
    const std::int32_t atCaret = Vertical();
    Click(*view().GetButton(KvView::kNextPage));
    ASSERT_EQ(view().GetPageIndex(), 4);
    Click(*view().GetButton(KvView::kBack));
    ASSERT_EQ(view().GetPageIndex(), 3);
    EXPECT_EQ(Vertical(), atCaret);
    ASSERT_TRUE(page().HasSelection()) << "the caret did not come back";
    std::string back;
    page().GetCaretWordText(back);
    EXPECT_EQ(back, word);
}

}  // namespace
