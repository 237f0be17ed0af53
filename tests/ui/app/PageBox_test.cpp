// The page box of the toolbar on the sample: turned page by page with the toolbar's buttons,
// or sent to a page by a label typed into it, it shows the page's whole label.
#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <string>

#include "book/sections/Document.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "ui/app/KvView.h"
#include "ui/controls/SkinButtonCtrl.h"

namespace varolis::testing {
namespace {

class PageBox : public YellowPagesFrame {
protected:
    wxTextCtrl& Box() { return *view().GetPageBox(); }

    // The label the box shows is the page's, and the box is wide enough for all of it.
    void ExpectWholeLabelOf(std::int32_t page) {
        std::string label;
        ASSERT_TRUE(view().GetSectionDocument()->GetPageLabel(page, label));
        EXPECT_EQ(Box().GetValue().utf8_string(), label);
        const int needed =
            Box().GetSizeFromTextSize(Box().GetTextExtent(Box().GetValue()).GetWidth()).GetWidth();
        EXPECT_LE(needed, Box().GetSize().GetWidth()) << label;
        EXPECT_TRUE(Box().IsShown());
        const wxRect next = view().GetButton(KvView::kNextPage)->GetRect();
        EXPECT_LE(Box().GetRect().GetRight(), next.GetLeft()) << "the box stays left of Next";
    }
};

TEST_F(PageBox, ShowsTheWholeLabelOfEveryPageTurnedTo) {
    Kv::Document& document = *view().GetSectionDocument();
    const std::int32_t pages = document.GetPageCount();
    ASSERT_GT(pages, 3);
    Click(*view().GetButton(KvView::kNextPage));
    for (std::int32_t page = 0; page < 3; ++page) {
        const std::int32_t shown = view().GetHistory().Live().pageIndex;
        SCOPED_TRACE(shown);
        ExpectWholeLabelOf(shown);
        Click(*view().GetButton(KvView::kNextPage));
    }
    std::string last;
    ASSERT_TRUE(document.GetPageLabel(pages - 1, last));
    Click(Box());
    mouse.Char('a', wxMOD_CONTROL);
    mouse.Text(last.c_str());
    mouse.Char(WXK_RETURN);
    page_testing::PageFrame::Settle();
    ASSERT_EQ(view().GetHistory().Live().pageIndex, pages - 1);
    ExpectWholeLabelOf(pages - 1);
}

}  // namespace
}  // namespace varolis::testing
