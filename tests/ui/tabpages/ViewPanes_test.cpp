// The View tab's panes on sections of the sample that differ in their indexes, section type
// and popular-headings page: the headers shown, in their order, and the pane that opens first.
#include <string>
#include <vector>

#include "tests/ui/search/SearchFixture.h"
#include "tests/ui/testing/ResourceOverride.h"
#include "ui/controls/skin/SkinShadePage.h"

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

}  // namespace
