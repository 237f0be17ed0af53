// Page Up and Page Down on the program's frame over the sample's yellow pages, pressed while a
// pane's query box or the page itself has the focus: the page scrolls by the view's client
// height less 20 pixels, once, and the focus stays where it was; at fit page nothing moves.
#include <wx/textctrl.h>

#include <algorithm>

#include "tests/ui/panes/PaneFixture.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/tabs/search/ShadeForHeadingSearch.h"

namespace {

using panes_testing::PaneFixture;
using page_testing::PageFrame;
using Tabs::View::ShadeForHeadingSearch;

class PageKeys : public PaneFixture {
protected:
    void SetUp() override { ShowSample("yel", "Yellow Pages"); }

    MFC_Controls::PdfCtrl& page() { return *view().GetPageControl(); }
    std::int32_t Position() {
        std::int32_t h = 0;
        std::int32_t v = 0;
        page().GetScrollPos(h, v);
        return v;
    }
    std::int32_t Limit() {
        const MFC_Controls::PageBar& bar = page().GetLayout().vertical;
        return bar.shown ? std::max(0, bar.range - bar.page) : 0;
    }
    int Step() { return view().GetClientSize().GetHeight() - 20; }
    void ClickButton(int id) { Click(*view().GetButton(id)); }
    // Zooms in until the page is longer than two steps.
    void ZoomIntoALongPage() {
        for (int i = 0; i < 6 && Limit() < 2 * Step(); ++i) ClickButton(KvView::kZoomIn);
        ASSERT_GE(Limit(), 2 * Step());
    }
    wxTextCtrl& QueryBox() {
        auto* pane = OpenPane<ShadeForHeadingSearch>();
        EXPECT_NE(pane, nullptr);
        return *dynamic_cast<wxTextCtrl*>(pane->FindWindow(ShadeForHeadingSearch::kQueryBox));
    }
};

TEST_F(PageKeys, ThePageScrollsByTheViewsHeightWhileAPaneHasTheFocus) {
    wxTextCtrl& box = QueryBox();
    ZoomIntoALongPage();
    Type(box, "Bakers");
    ASSERT_EQ(wxWindow::FindFocus(), &box);
    const std::int32_t top = Position();
    Key(WXK_PAGEDOWN);
    EXPECT_EQ(Position(), top + Step());
    EXPECT_EQ(wxWindow::FindFocus(), &box);
    Key(WXK_PAGEDOWN);
    EXPECT_EQ(Position(), top + 2 * Step());
    Key(WXK_PAGEUP);
    EXPECT_EQ(Position(), top + Step());
    EXPECT_EQ(wxWindow::FindFocus(), &box);
    EXPECT_EQ(box.GetValue(), wxS("Bakers"));
}

TEST_F(PageKeys, WithThePageFocusedItScrollsOnce) {
    ZoomIntoALongPage();
    const wxRect area = page().GetScreenRect();
    ClickAt(wxPoint(area.x + area.width / 2, area.y + area.height / 2));
    ASSERT_EQ(wxWindow::FindFocus(), &page());
    const std::int32_t top = Position();
    Key(WXK_PAGEDOWN);
    EXPECT_EQ(Position(), top + Step());
    EXPECT_EQ(wxWindow::FindFocus(), &page());
}

TEST_F(PageKeys, AtFitPageNothingMoves) {
    wxTextCtrl& box = QueryBox();
    ZoomIntoALongPage();
    ClickButton(KvView::kFitPage);
    ASSERT_EQ(view().GetHistory().Live().zoom, KvView::kFitPageZoom);
    Type(box, "Bakers");
    const std::int32_t top = Position();
    Key(WXK_PAGEDOWN);
    EXPECT_EQ(Position(), top);
    EXPECT_EQ(wxWindow::FindFocus(), &box);
}

}  // namespace
