// The panes' texts at the window's own size: each text shows whole, as given, on the label that
// carries it. The toolkit draws a label's text on the lines the label breaks it into, in the
// label's font; a text larger than its label in that font is cut on the screen.
#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/stattext.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/ui/panes/PaneFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/tabs/directories/ShadeForDirectorySearch.h"
#include "ui/tabs/search/ShadeForHeadingSearch.h"
#include "ui/tabs/search/ShadeForNameSearch.h"

namespace {

using panes_testing::PaneFixture;
using Tabs::Directories::ShadeForCommunitySearch;
using Tabs::Directories::ShadeForDirectorySearch;
using Tabs::View::ShadeForHeadingSearch;
using Tabs::View::ShadeForNameSearch;

class PaneTexts;

struct TextCase {
    const char* name;
    const char* book;
    const char* section;
    // Opens the pane as a user does, makes it show the text and answers the label with it.
    std::function<wxWindow*(PaneTexts&)> label;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

// The room the label's text takes in the label's font: its widest line across, its lines down.
wxSize TextSize(wxWindow& label) {
    const wxArrayString lines = wxSplit(label.GetLabel(), '\n', '\0');
    int widest = 0;
    int height = 0;
    for (const wxString& line : lines) {
        const wxSize size = label.GetTextExtent(line.empty() ? wxString(wxS(" ")) : line);
        widest = std::max(widest, size.GetWidth());
        height += size.GetHeight();
    }
    return {widest, height};
}

class PaneTexts : public PaneFixture, public ::testing::WithParamInterface<TextCase> {
public:
    template <typename Pane>
    Pane& Opened(ViewTabs::Kind kind) {
        if (strip().GetCurSel() != view().GetTabs()->IndexOf(kind)) ClickTab(kind);
        Pane* pane = FindPane<Pane>(kind);
        EXPECT_NE(pane, nullptr);
        OpenByHeader(*pane);
        return *pane;
    }
    void SearchFor(ShadeForNameSearch& pane, const std::string& query) {
        Type(*pane.FindWindow(ShadeForNameSearch::kQueryBox), query);
        Click(*pane.FindWindow(ShadeForNameSearch::kSearchButton));
        SettleFill([&pane] { return pane.Fill().IsRunning(); });
    }
};

TEST_P(PaneTexts, TheTextShowsWholeOnItsLabel) {
    ShowSample(GetParam().book, GetParam().section);
    wxWindow* label = GetParam().label(*this);
    ASSERT_NE(label, nullptr);
    PageFrame::Settle();
    ASSERT_TRUE(label->IsShownOnScreen());
    // The text as given; the label may break it into lines at blanks.
    wxString shown = label->GetLabel();
    shown.Replace(wxS("\n"), wxS(" "));
    EXPECT_EQ(shown.utf8_string(), GetParam().text);
    const wxSize need = TextSize(*label);
    const wxSize has = label->GetSize();
    const wxRect screen = label->GetScreenRect();
    const std::string saved =
        varolis::testing::SaveForInspection(varolis::testing::GrabScreen(screen.Inflate(4, 12)),
                                            std::string("pane-text-") + GetParam().name);
    EXPECT_LE(label->GetRect().GetRight(), label->GetParent()->GetClientSize().GetWidth())
        << "the label ends inside its pane; " << saved;
    EXPECT_LE(need.GetWidth(), has.GetWidth()) << saved;
    EXPECT_LE(need.GetHeight(), has.GetHeight()) << saved;
    // Nothing the pane lays out below the label covers it.
    for (wxWindow* sibling : label->GetParent()->GetChildren()) {
        if (sibling == label || !sibling->IsShown()) continue;
        const wxRect other = sibling->GetRect();
        EXPECT_FALSE(other.Intersects(label->GetRect()))
            << sibling->GetLabel().utf8_string() << " over the label; " << saved;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Panes, PaneTexts,
    ::testing::Values(
        // The category pane of a section published in English with Spanish headings too.
        TextCase{
            "CategoryIntro", "WHP", "Business Names",
            [](PaneTexts& test) -> wxWindow* {
                return test.Opened<ShadeForHeadingSearch>(ViewTabs::kView).FindWindow(wxS("hint"));
            },
            "This section is published in English but you may choose to enter your search "
            "term in either "
            "language below."},
        TextCase{"NameAreasCaption", "WHP", "Residential",
                 [](PaneTexts& test) -> wxWindow* {
                     return test.Opened<ShadeForNameSearch>(ViewTabs::kView)
                         .FindWindow(ShadeForNameSearch::kAreasCaption);
                 },
                 "Results in the these areas:"},
        TextCase{"ExactMatchCaption", "WHP", "Residential",
                 [](PaneTexts& test) -> wxWindow* {
                     auto& pane = test.Opened<ShadeForNameSearch>(ViewTabs::kView);
                     test.SearchFor(pane, "ABBOTT");
                     return pane.FindWindow(ShadeForNameSearch::kAreasCaption);
                 },
                 "Exact match found in these areas:"},
        TextCase{"CommunityHint", "yel", "Yellow Pages",
                 [](PaneTexts& test) -> wxWindow* {
                     return test.Opened<ShadeForCommunitySearch>(ViewTabs::kDirectories)
                         .FindWindow(ShadeForDirectorySearch::kHint);
                 },
                 "(ex. Atlanta, GA - state optional)"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace
