// The View tab's table of contents and popular categories on the sample's "Quick Reference"
// section: the entries of its front-matter index as a tree of levels, a click on one moving the
// view to its page with the page view reported; the popular-headings page in its web control,
// its pictures shown and its links moving the view to their headings.
#include <gtest/gtest.h>

#include <wx/webview.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "book/sections/Index.h"
#include "tests/ui/search/SearchFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/view/ShadeForFrontMatter.h"
#include "ui/tabs/view/ShadeForPopularHeadings.h"

namespace {

using MFC_Controls::CCherryTree;
using MFC_Controls::HTREEITEM;
using search_testing::PageFrame;
using search_testing::SearchFixture;
using Tabs::View::ShadeForFrontMatter;
using Tabs::View::ShadeForPopularHeadings;

class FrontMatter : public SearchFixture {
protected:
    void SetUp() override { Open("yel", "Quick Reference"); }

    // Each tree item as its depth in blanks and its text, in tree order.
    static void Lines(const CCherryTree& tree, HTREEITEM parent, int depth, std::vector<std::string>& out) {
        for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
            out.push_back(std::string(static_cast<std::size_t>(depth), ' ') + tree.GetItemText(item));
            Lines(tree, item, depth + 1, out);
        }
    }
};

TEST_F(FrontMatter, TheEntriesMakeATreeOfLevelsAndAClickMovesTheViewToTheEntrysPage) {
    ShadeForFrontMatter* pane = OpenPane<ShadeForFrontMatter>();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->GetIndex(), nullptr);
    Kv::Index& index = *pane->GetIndex();
    // The levels the entries' blanks ask for, each at most one deeper than the one before.
    std::vector<std::string> expected;
    std::vector<Kv::IndexHit> entries;
    std::size_t depth = 0;
    for (Kv::IndexHit entry = index.FirstEntry(); !index.IsAtEnd(); entry = index.NextEntry()) {
        std::string text = index.GetHitText(entry);
        const std::size_t blanks = text.find_first_not_of(' ');
        const std::size_t level = blanks / ShadeForFrontMatter::kBlanksPerLevel;
        depth = entries.empty() ? 0 : std::min(level, depth + 1);
        expected.push_back(std::string(depth, ' ') + Tabs::DoubleAmpersands(text.substr(blanks)));
        entries.push_back(entry);
    }
    ASSERT_GE(entries.size(), 2u);
    std::vector<std::string> shown;
    Lines(*pane->GetTree(), MFC_Controls::TVI_ROOT, 0, shown);
    EXPECT_EQ(shown, expected);

    CCherryTree& tree = *pane->GetTree();
    HTREEITEM last = 0;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextVisibleItem(item)) last = item;
    ASSERT_NE(last, 0u);
    const std::size_t before = Reports(4).size();
    tree.EnsureVisible(last);
    tree.Update();
    PageFrame::Settle();
    wxRect label;
    ASSERT_TRUE(tree.GetItemPartRect(last, label, true));
    ClickAt(tree.ClientToScreen(wxPoint(label.x + label.width / 2, label.y + label.height / 2)));
    const Kv::PageLocation target =
        index.GetHitTarget(entries.at(static_cast<std::size_t>(tree.GetItemData(last))));
    EXPECT_EQ(ShownPage(), target.GetPageIndex());
    EXPECT_EQ(Reports(4).size(), before + 1);
    EXPECT_EQ(tree.GetSelectedItem(), last);
}

// The row under the pointer is hot: the hand cursor over it, its label drawn anew in the hot
// colour and underlined; the pointer moved on to the next row makes that row hot.
TEST_F(FrontMatter, TheRowUnderThePointerIsHot) {
    ShadeForFrontMatter* pane = OpenPane<ShadeForFrontMatter>();
    ASSERT_NE(pane, nullptr);
    CCherryTree& tree = *pane->GetTree();
    const HTREEITEM item = tree.GetRootItem();
    ASSERT_NE(item, 0u);
    PageFrame::Settle();
    wxRect label;
    ASSERT_TRUE(tree.GetItemPartRect(item, label, true));
    const wxImage cold = tree.GetPicture().GetSubImage(label);
    mouse.MouseMove(tree.ClientToScreen(wxPoint(label.x + label.width / 2, label.y + label.height / 2)));
    ASSERT_TRUE(varolis::testing::PumpUntil([&] { return tree.GetHotItem() == item; },
                                            "the row under the pointer to be hot"));
    EXPECT_TRUE(tree.GetCursor().IsOk()) << "the hand over the row";
    PageFrame::Settle();
    const wxImage hot = tree.GetPicture().GetSubImage(label);
    int changed = 0;
    for (int y = 0; y < label.height; ++y) {
        for (int x = 0; x < label.width; ++x) {
            if (hot.GetRed(x, y) != cold.GetRed(x, y) || hot.GetBlue(x, y) != cold.GetBlue(x, y)) ++changed;
        }
    }
    EXPECT_GT(changed, label.width / 2) << "the hot row drawn in its colour and underlined";
    // The next row takes over.
    const HTREEITEM next = tree.GetNextVisibleItem(item);
    ASSERT_NE(next, 0u);
    wxRect nextLabel;
    ASSERT_TRUE(tree.GetItemPartRect(next, nextLabel, true));
    mouse.MouseMove(tree.ClientToScreen(
        wxPoint(nextLabel.x + nextLabel.width / 2, nextLabel.y + nextLabel.height / 2)));
    EXPECT_TRUE(varolis::testing::PumpUntil([&] { return tree.GetHotItem() == next; },
                                            "the next row under the pointer to be hot"));
}

TEST_F(FrontMatter, ThePopularCategoriesPaneOpensFirstOnTheSectionsPage) {
    auto* pane = OpenPane<ShadeForPopularHeadings>();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsShown());
    ASSERT_NE(pane->GetHtml(), nullptr);
    EXPECT_EQ(viewTab().GetPanes().front(), pane);
}

// The sample's page lists one heading a row, each a link with its 32-pixel icon at the row's
// left, 4 pixels in: Plumbers (a navy pipe on blue) over Bakers (a red loaf on yellow).
TEST_F(FrontMatter, ThePopularCategoriesShowTheirPicturesAndTheirLinksMoveTheViewToTheHeading) {
    auto* pane = OpenPane<ShadeForPopularHeadings>();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->GetHtml(), nullptr);
    wxWebView& web = *pane->GetHtml()->GetWebView();
    const auto shows = [&web](const wxPoint& at, const wxColour& colour) {
        const wxImage pixel = varolis::testing::GrabScreen(
            wxRect(web.GetScreenRect().GetTopLeft() + at, wxSize(1, 1)));
        return pixel.IsOk() && std::abs(pixel.GetRed(0, 0) - colour.Red()) < 8 &&
               std::abs(pixel.GetGreen(0, 0) - colour.Green()) < 8 &&
               std::abs(pixel.GetBlue(0, 0) - colour.Blue()) < 8;
    };
    const wxPoint plumbers(10, 20);
    const wxPoint bakers(20, 60);
    EXPECT_TRUE(varolis::testing::PumpUntil(
        [&] { return shows(plumbers, wxColour(15, 63, 125)) && shows(bakers, wxColour(210, 50, 40)); },
        "the icons of the popular headings"));
    varolis::testing::SaveForInspection(varolis::testing::GrabWindow(*frame), "popular-categories");
    Kv::Index& headings = *section().FindIndexByRole(2);
    const std::vector<Kv::IndexHit> hits = headings.Search("PLUMBERS", nullptr, nullptr);
    ASSERT_FALSE(hits.empty());
    const std::int32_t page = headings.GetHitTarget(hits.front()).GetPageIndex();
    ASSERT_NE(ShownPage(), page);
    ClickAt(web.GetScreenRect().GetTopLeft() + plumbers);
    EXPECT_TRUE(varolis::testing::PumpUntil([&] { return ShownPage() == page; },
                                            "the view on the Plumbers"));
}

}  // namespace
