// The View tab's panes on sections of the sample that differ in their indexes, section type
// and popular-headings page: the headers shown, in their order, and the pane that opens first.
#include <string>
#include <vector>

#include "tests/ui/search/SearchFixture.h"
#include "tests/ui/testing/ResourceOverride.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/controls/skin/SkinShadePage.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/TabPage.h"

namespace {

using search_testing::PageFrame;
using search_testing::SearchFixture;

// The sample publisher's resource module turns notes on, which the Note Manager pane lists.
class ViewPanes : public SearchFixture {
protected:
    varolis::testing::ResourceOverride notes_{varolis::testing::ResourceOverride::SampleFolder()};
};

TEST_F(ViewPanes, EachSectionShowsThePanesItsIndexesAndTypeCallFor) {
    const struct {
        const char* book;
        const char* section;
        std::vector<std::string> headers;
        const char* open;
    } cases[] = {
        // Type 4 with headings, contents and a popular-headings page.
        {"yel",
         "Quick Reference",
         {"Select a Popular Category", "Search By Category", "Table of Contents", "Note Manager",
          "Map It"},
         "Select a Popular Category"},
        // Type 4 with headings in two languages and business names.
        {"WHP",
         "Business Names",
         {"Search By Category", "Search By Business Name", "Note Manager", "Map It"},
         "Search By Business Name"},
        // Type 4 with a keyword and a phone index.
        {"WHP",
         "Keywords",
         {"Search by phone number", "Search by keyword", "Note Manager", "Map It"},
         "Search by phone number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        Open(c.book, c.section);
        ASSERT_EQ(section().GetName(), c.section);
        std::vector<std::string> headers;
        std::string open;
        for (MFC_Controls::SkinShadePage* pane : viewTab().GetPanes()) {
            ASSERT_NE(pane->header, nullptr);
            headers.push_back(pane->header->GetLabel().utf8_string());
            if (pane->IsShownOnScreen()) open = headers.back();
        }
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(open, c.open);
        frame->Destroy();
        frame = nullptr;
        PageFrame::Settle();
    }
}

// A window too short for the tab's headers leaves their panes no room: each header opened
// gives its pane no height, never a negative one, and the headers below it move down by the
// height the pane took and back by the same when it closes, so they never ride over each other.
TEST_F(ViewPanes, HeadersOfAWindowTooShortForThemKeepTheirPlaces) {
    // The gap the tab page keeps under its panes.
    constexpr int kBottomGap = 9;
    frame = varolis::testing::ShowSampleFrame(document, "yel", "Quick Reference", wxSize(1024, 240));
    ASSERT_NE(frame, nullptr);
    auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
    MFC_Controls::TabPage& tab = *strip.GetPage(view().GetTabs()->IndexOf(ViewTabs::kView));
    const std::vector<MFC_Controls::SkinShadeCtrl*>& shades = tab.GetShades();
    ASSERT_GE(shades.size(), 3u);
    const auto expectInPlace = [&](const std::string& step) {
        SCOPED_TRACE(step);
        for (std::size_t i = 0; i < shades.size(); ++i) {
            EXPECT_EQ(shades[i]->GetAvailableHeight(), 0) << "header " << i;
            if (i == 0) continue;
            int previousBottom = shades[i - 1]->GetRect().GetBottom() + 1;
            if (shades[i - 1]->GetPane() && shades[i - 1]->GetPane()->IsShown())
                previousBottom += shades[i - 1]->GetPane()->GetSize().y;
            EXPECT_GE(shades[i]->GetPosition().y, previousBottom) << "header " << i;
        }
    };
    ASSERT_GT(shades.back()->GetRect().GetBottom() + 1 + kBottomGap, tab.GetClientSize().y)
        << "the headers leave the panes no room";
    expectInPlace("at the start");
    const int firstTop = shades.front()->GetPosition().y;
    const wxRect shown = tab.GetScreenRect();
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < shades.size(); ++i) {
            const wxRect header = shades[i]->GetScreenRect();
            if (!shown.Contains(header.GetPosition() + header.GetSize() / 2)) continue;
            Click(*shades[i]);
            PageFrame::Settle();
            expectInPlace("header " + std::to_string(i) + " clicked");
        }
    }
    EXPECT_EQ(shades.front()->GetPosition().y, firstTop);
}

}  // namespace
