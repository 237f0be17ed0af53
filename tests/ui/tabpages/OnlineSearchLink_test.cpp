// The category pane's online search link on the program's frame over the sample's yellow pages,
// with a publisher's strings that turn it on: the typed term and the book's city and state go
// into the address encoded once, and the catalogue's redirector takes that address.
#include <string>

#include "tests/ui/panes/PaneFixture.h"
#include "tests/ui/testing/ResourceOverride.h"
#include "ui/controls/lists/CCherryTree.h"
#include "ui/tabs/search/ShadeForHeadingSearch.h"

namespace {

using panes_testing::PaneFixture;
using Tabs::View::ShadeForHeadingSearch;
using varolis::testing::ResourceOverride;

class OnlineSearchLink : public PaneFixture {
protected:
    ResourceOverride strings_{ResourceOverride::Strings{
        "243\tSearch the web\n"
        "244\thttp://find.test/?q=*TERM*&city=*CITY*&state=*STATE*\n"}};
};

TEST_F(OnlineSearchLink, EachValueIsEncodedOnceIntoTheAddressTheRedirectorTakes) {
    ShowSample("yel", "Yellow Pages");
    auto* pane = OpenPane<ShadeForHeadingSearch>();
    ASSERT_NE(pane, nullptr);
    Type(*pane->FindWindow(ShadeForHeadingSearch::kQueryBox), "PIZZA HUT");
    auto* link = dynamic_cast<MFC_Controls::CCherryTree*>(
        pane->FindWindow(ShadeForHeadingSearch::kLinkTree));
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->IsShownOnScreen());
    wxRect item;
    ASSERT_TRUE(link->GetItemRect(link->GetRootItem(), item));
    ClickAt(link->ClientToScreen(wxPoint(item.x + 20, item.y + item.height / 2)));
    ASSERT_EQ(launched.size(), 1u);
    // The book's city is "Harbour City", its state the other communities. The redirector's
    // query writes '+' as %2B and '&' as '^' and keeps the escapes of the address.
    EXPECT_NE(launched[0].find("url=http://find.test/?q=PIZZA%2BHUT^city=Harbour%2BCity"
                               "^state=Northbank%2C%2BEastmere%2C%2BSaltford&"),
              std::string::npos)
        << launched[0];
}

}  // namespace
