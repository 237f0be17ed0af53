// The Catalog tab, shown for books of the catalog client type (the test program's resource
// folder names it, as a client's build does), on the sample's books: a smart
// bookmark found in the section's own index becomes a button that shows its page; the open
// pane stands under its header inside the tab with the other headers after it; a section
// without a popular-headings page shows an empty page; the sample's product catalog fills the
// button, the page and the keyword pane; resizing the window rebuilds the panes without taking
// the focus.
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <string>
#include <vector>

#include "book/sections/Index.h"
#include "tests/ui/search/SearchFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/controls/skin/SkinShadePage.h"
#include "ui/tabs/catalog/ShadeBtnForSmartBookmark.h"
#include "ui/tabs/catalog/TabPageForCatalog.h"
#include "ui/tabs/search/ShadeForKeywordSearch.h"

namespace {

using page_testing::PageFrame;
using search_testing::SearchFixture;
using Tabs::Catalog::TabPageForCatalog;
using varolis::testing::PumpUntil;

// Pages load in WebKit's own process: waits longer than the other steps.
bool WaitForPage(const std::function<bool()>& condition) {
    for (int round = 0; round < 10 && !condition(); ++round) PumpUntil(condition);
    return condition();
}

class CatalogTab : public SearchFixture {
protected:
    // The lines of the tab's web page, 22 pixels each from its top, that show link text (the
    // web view's link blue).
    static int LinesOfLinks(TabPageForCatalog& tab) {
        const wxImage shown = varolis::testing::GrabScreen(tab.GetHtml()->GetScreenRect());
        int lines = 0;
        for (int top = 0; top + 22 <= shown.GetHeight(); top += 22) {
            bool blue = false;
            for (int y = top; y < top + 22 && !blue; ++y) {
                for (int x = 0; x < shown.GetWidth() && !blue; ++x)
                    blue = shown.GetBlue(x, y) > shown.GetRed(x, y) + 120;
            }
            if (!blue) break;
            ++lines;
        }
        return lines;
    }
    // The book on the frame, which shows its Catalog tab.
    void OpenAsCatalog(const std::string& book, const std::string& section) {
        Open(book, section);
        ASSERT_EQ(view().GetTabs()->KindAt(view().GetTabs()->GetCurSel()), ViewTabs::kCatalog)
            << "the book type read from the program's resources: "
            << KvApp::Get().GetBookTypeText();
    }
    TabPageForCatalog& Tab() {
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view().GetTabs()->GetStrip());
        const int index = view().GetTabs()->IndexOf(ViewTabs::kCatalog);
        EXPECT_GE(index, 0);
        return dynamic_cast<TabPageForCatalog&>(*strip.GetPage(index));
    }
};

TEST_F(CatalogTab, ABookmarkFoundInTheSectionsIndexBecomesAButtonThatShowsItsPage) {
    OpenAsCatalog("TXT", "Science");
    ASSERT_EQ(section().GetSmartBookmarks().size(), 1u);
    Kv::Index& terms = *section().FindIndexByRole(1);
    const std::vector<Kv::IndexHit> hits = terms.Search("CONTENTS", nullptr, nullptr);
    ASSERT_FALSE(hits.empty());
    const auto& buttons = Tab().GetBookmarkButtons();
    ASSERT_EQ(buttons.size(), 2u) << "the contents button and the divider under it";
    EXPECT_TRUE(buttons[0]->HasLocation());
    EXPECT_FALSE(buttons[1]->HasLocation());
    ASSERT_TRUE(buttons[0]->IsShownOnScreen());
    Click(*buttons[0]);
    EXPECT_EQ(ShownPage(), terms.GetHitTarget(hits.front()).GetPageIndex());
    EXPECT_EQ(ShownPage(), 1) << "the contents page";
}

TEST_F(CatalogTab, TheOpenPaneStandsUnderItsHeaderInsideTheTabAndTheHeadersFollowIt) {
    OpenAsCatalog("WHP", "Residence");
    TabPageForCatalog& tab = Tab();
    const auto& shades = tab.GetShades();
    ASSERT_FALSE(shades.empty()) << "the keyword pane";
    const int bottom = tab.GetClientSize().GetHeight();
    const int htmlBottom = tab.GetHtml()->GetRect().GetBottom();
    MFC_Controls::SkinShadePage* open = nullptr;
    for (MFC_Controls::SkinShadePage* pane : tab.GetPanes()) {
        if (pane->IsShown()) open = pane;
    }
    ASSERT_NE(open, nullptr);
    int previous = htmlBottom;
    for (MFC_Controls::SkinShadeCtrl* shade : shades) {
        const wxRect header = shade->GetRect();
        EXPECT_GT(header.GetTop(), previous);
        EXPECT_LE(header.GetBottom(), bottom - 1) << "a header below the tab";
        previous = header.GetBottom();
        if (open->header == shade) {
            const wxRect pane = open->GetRect();
            EXPECT_EQ(pane.GetTop(), header.GetBottom() + 1);
            EXPECT_LE(pane.GetBottom(), bottom - 9) << "the pane runs past the tab";
            previous = pane.GetBottom();
        }
    }
}

TEST_F(CatalogTab, ASectionWithoutPopularHeadingsShowsAnEmptyPage) {
    OpenAsCatalog("WHP", "Residence");
    ASSERT_TRUE(section().GetPopularHeadingFile().empty());
    wxWebView& web = *Tab().GetHtml()->GetWebView();
    ASSERT_TRUE(WaitForPage([&] { return !web.IsBusy() && !web.GetCurrentURL().empty(); }))
        << "the page to load";
    EXPECT_EQ(web.GetCurrentURL(), wxS("about:blank"));
    EXPECT_EQ(web.GetPageText(), wxString());
}

TEST_F(CatalogTab, ResizingTheWindowRebuildsThePanesAndLeavesTheFocus) {
    OpenAsCatalog("WHP", "Residence");
    wxWindow& page = *view().GetPageControl();
    Click(page);
    ASSERT_EQ(wxWindow::FindFocus(), &page);
    const int height = Tab().GetClientSize().GetHeight();
    frame->SetClientSize(frame->GetClientSize() - wxSize(0, 40));
    ASSERT_TRUE(PumpUntil([&] { return Tab().GetClientSize().GetHeight() < height; }))
        << "the tab to be resized";
    PageFrame::Settle();
    ASSERT_FALSE(Tab().GetShades().empty());
    wxWindow* focus = wxWindow::FindFocus();
    EXPECT_EQ(focus, &page) << (focus ? focus->GetClassInfo()->GetClassName() : L"none") << " "
                            << (focus ? focus->GetId() : 0);
}

// The sample's product catalog gives each part of the tab something to show: its contents
// button shows the first product page; its page of featured products lists them, and a click
// on the first shows that product's page; its keyword pane finds a product by a word of its
// name and a chosen row shows the product's page.
TEST_F(CatalogTab, TheSamplesProductCatalogShowsItsButtonItsPageAndItsKeywordPane) {
    OpenAsCatalog("CAT", "Products");
    TabPageForCatalog& tab = Tab();
    const auto& buttons = tab.GetBookmarkButtons();
    ASSERT_EQ(buttons.size(), 2u) << "the contents button and the divider under it";
    ASSERT_TRUE(buttons[0]->IsShownOnScreen());
    Click(*buttons[0]);
    EXPECT_EQ(ShownPage(), 1) << "the first product page";

    EXPECT_TRUE(wxRect(tab.GetClientSize()).Contains(tab.GetHtml()->GetRect()))
        << "the page stands whole inside the tab, under the title";
    wxWebView& web = *tab.GetHtml()->GetWebView();
    ASSERT_TRUE(WaitForPage([&] {
        return !web.IsBusy() && web.GetCurrentURL().EndsWith(wxS("/featured.htm"));
    })) << "the featured products' page, not " << web.GetCurrentURL();
    ASSERT_TRUE(WaitForPage([&] { return LinesOfLinks(tab) == 4; }))
        << "the four featured products' links; the tab is in "
        << varolis::testing::SaveForInspection(varolis::testing::GrabScreen(tab.GetScreenRect()),
                                               "catalog-tab");
    ClickAt(tab.GetHtml()->GetScreenPosition() + wxPoint(20, 10));
    EXPECT_TRUE(PumpUntil([&] { return ShownPage() == 3; }, "the life jackets' page"))
        << "shown: page " << ShownPage();

    Tabs::View::ShadeForKeywordSearch* pane = nullptr;
    for (MFC_Controls::SkinShadePage* shown : tab.GetPanes()) {
        if (auto* keywords = dynamic_cast<Tabs::View::ShadeForKeywordSearch*>(shown)) pane = keywords;
    }
    ASSERT_NE(pane, nullptr) << "the keyword pane";
    ASSERT_TRUE(pane->IsShownOnScreen()) << "it opens first";
    Type(*pane->FindWindow(Tabs::SearchPane::kQueryBox), "tide");
    Click(*pane->FindWindow(Tabs::SearchPane::kSearchButton));
    MFC_Controls::CCherryTree& tree = pane->GetResults()->Tree();
    MFC_Controls::HTREEITEM found = 0;
    for (MFC_Controls::HTREEITEM group = tree.GetChildItem(MFC_Controls::TVI_ROOT); group && !found;
         group = tree.GetNextSiblingItem(group)) {
        if (tree.GetItemText(group).find("Tide Clock") == std::string::npos) continue;
        found = tree.GetItemData(group) >= 0 ? group : tree.GetChildItem(group);
    }
    ASSERT_NE(found, 0u) << "no row of the tide clock; the results read "
                         << pane->Results().GetText();
    tree.EnsureVisible(found);
    PageFrame::Settle();
    wxRect label;
    ASSERT_TRUE(PumpUntil([&] { return tree.GetItemPartRect(found, label, true); },
                          "the row scrolled into view"));
    ClickAt(tree.ClientToScreen(label.GetPosition() + wxPoint(4, label.height / 2)));
    EXPECT_EQ(ShownPage(), 5) << "the tide clock's page";
}

// The Catalog tab's pane headers are no tab stops: Tab and Shift+Tab from a box of the open
// pane walk the tab's controls and never land on a header.
TEST_F(CatalogTab, TheKeyboardPassesOverThePaneHeaders) {
    OpenAsCatalog("WHP", "Residence");
    TabPageForCatalog& tab = Tab();
    ASSERT_FALSE(tab.GetShades().empty());
    wxWindow* box = nullptr;
    for (MFC_Controls::SkinShadePage* pane : tab.GetPanes()) {
        if (!pane->IsShownOnScreen()) continue;
        for (wxWindow* child : pane->GetChildren()) {
            if (!box && dynamic_cast<wxTextCtrl*>(child) && child->IsShownOnScreen()) box = child;
        }
    }
    ASSERT_NE(box, nullptr) << "the open pane has a text box";
    const auto inTab = [&](wxWindow* window) {
        for (; window; window = window->GetParent()) {
            if (window == &tab) return true;
        }
        return false;
    };
    // Each way until the focus leaves the tab, at most twice as many presses as the tab has
    // windows.
    const std::size_t presses = 2 * (tab.GetChildren().size() + tab.GetShades().size());
    for (int modifier : {wxMOD_NONE, wxMOD_SHIFT}) {
        Click(*box);
        ASSERT_EQ(wxWindow::FindFocus(), box);
        for (std::size_t press = 0; press < presses; ++press) {
            mouse.Char(WXK_TAB, modifier);
            PageFrame::Settle();
            wxWindow* focus = wxWindow::FindFocus();
            for (MFC_Controls::SkinShadeCtrl* header : tab.GetShades())
                ASSERT_NE(focus, static_cast<wxWindow*>(header)) << modifier << " press " << press;
            if (!inTab(focus)) break;
        }
    }
}

}  // namespace
