/*
 * Drives a strip of three tabs in a live frame and checks which page shows, where it lies, what is
 * painted and what the parent is told. The fixture builds strip and pages while the frame is still
 * hidden, so a test can select a tab before the first paint. Pages exist as objects from the start
 * but get a window only once their tab is shown. Parent events of three kinds land in one list,
 * which keeps their order comparable.
 */
#include "ui/tabs/TabCtrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <memory>

#include "tests/ui/controls/TestSkin.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/tabs/TabPage.h"
#include "ui/view/ViewServices.h"

namespace {

using MFC_Controls::TabCtrl;
using MFC_Controls::TabPage;
using varolis::testing::ExpectLikeReference;
using varolis::testing::PixelAt;
using varolis::testing::Pump;
using varolis::testing::PumpUntil;
using varolis::testing::Shown;
using varolis::testing::TestSkin;

// The strip and page colours differ so that one sampled pixel tells bare strip from page.
const wxColour kStrip(15, 63, 125);
const wxColour kPageColour(100, 145, 204);
const wxColour kFrameColour(13, 31, 55);

// A view that the strip's pages never ask anything of.
class IdleView : public MFC_Controls::ViewServices {
public:
    void BeginChange() override {}
    void EndChange() override {}
    void ShowHtmlPage(const std::string&) override {}
    void GoToLocation(const Kv::PageLocation&) override {}
    void GoToAppLink(const std::string&) override {}
};

// A page that counts its windows made and its selections.
class CountingPage : public TabPage {
public:
    explicit CountingPage(MFC_Controls::ViewServices& view)
        : TabPage(TestSkin::kPageTemplate, view) {}
    void OnTabSelected() override { ++selected; }
    int selected = 0;
};

class TabCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("tabs"), wxPoint(0, 0), wxSize(400, 500));
        panel_ = new wxPanel(frame_);
        // The handlers only record; none vetoes, so a change of tab always goes through.
        panel_->Bind(TABCTRL_MESSAGE_SELECTION_JX,
                     [this](RegisteredMessageEvent&) { events_.push_back("selection"); });
        panel_->Bind(MFC_Controls::TCN_SELCHANGING,
                     [this](wxNotifyEvent&) { events_.push_back("changing"); });
        panel_->Bind(MFC_Controls::TCN_SELCHANGE,
                     [this](wxNotifyEvent&) { events_.push_back("change"); });
        strip_ = new TabCtrl(panel_, 1003, wxPoint(10, 10), wxSize(250, 400));
        strip_->SetBkColor(kStrip);
        strip_->SetItemSize(wxSize(80, 24));
        for (int i = 0; i < 3; ++i) {
            pages_.push_back(std::make_unique<CountingPage>(view_));
            const int index = strip_->AddPage(pages_.back().get());
            EXPECT_EQ(index, i);
            // The third tab gets 0 for its selected bitmap, which the test of a tab without one
            // relies on.
            strip_->SetTabBitmaps(index, TestSkin::kTab, i == 2 ? 0 : TestSkin::kTabSelected, 0, 0,
                                  0, 0);
            strip_->SetTabColors(index, kPageColour, kFrameColour);
        }
    }
    // The pages are children of the panel but owned by pages_, so they must go first; closing the
    // frame before that would delete them a second time.
    void TearDown() override {
        pages_.clear();
        varolis::testing::CloseFrame(frame_);
    }
    void Open() {
        frame_->Show();
        Shown(*frame_);
    }
    // Aims at the middle of an 80 by 24 tab, hence the offset (40, 12). The pump between move and
    // click lets the strip see the pointer arrive. A failed wait ends this helper only, not the
    // calling test.
    void ClickTab(int index) {
        const wxRect item = strip_->GetItemRect(index);
        sim_.MouseMove(strip_->ClientToScreen(item.GetPosition() + wxPoint(40, 12)));
        Pump();
        sim_.MouseClick();
        ASSERT_TRUE(PumpUntil([&] { return strip_->GetCurSel() == index; }));
        Pump();
    }

    TestSkin skin_;
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    TabCtrl* strip_ = nullptr;
    // Handed by reference to each page, so it is declared ahead of pages_ and outlives them.
    IdleView view_;
    std::vector<std::unique_ptr<CountingPage>> pages_;
    std::vector<std::string> events_;
    wxUIActionSimulator sim_;
};

// Tabs of width 80 span x 0 to 240: 40 and 200 are the middles of the first and third, 245 lies
// past the last, and (100, 200) lies below the row.
TEST_F(TabCtrlTest, WithoutASelectionOnlyTheBackgroundAndTheNormalTabsShow) {
    Open();
    EXPECT_EQ(strip_->GetCurrentPage(), nullptr);
    for (const auto& page : pages_) EXPECT_FALSE(page->HasWindow());
    const wxImage shown = Shown(*strip_);
    EXPECT_EQ(PixelAt(shown, 40, 12), TestSkin::kNormalColour);
    EXPECT_EQ(PixelAt(shown, 200, 12), TestSkin::kNormalColour);
    EXPECT_EQ(PixelAt(shown, 245, 12), kStrip);
    EXPECT_EQ(PixelAt(shown, 100, 200), kStrip);
}

TEST_F(TabCtrlTest, TheFirstPaintCreatesAndShowsThePageSelectedBefore) {
    strip_->SetCurSel(1);
    Open();
    ASSERT_EQ(strip_->GetCurrentPage(), pages_[1].get());
    EXPECT_TRUE(pages_[1]->HasWindow());
    EXPECT_TRUE(pages_[1]->IsShown());
    EXPECT_FALSE(pages_[0]->HasWindow());
    EXPECT_EQ(pages_[1]->GetParent(), panel_);
    // The page starts 25 below the strip's top, the tab height of 24 plus one, and loses the same
    // 25 from its height: (10, 35, 250, 375).
    EXPECT_EQ(pages_[1]->GetRect(), wxRect(10, 10 + 25, 250, 400 - 25));
    EXPECT_EQ(pages_[1]->GetBackgroundColour(), kPageColour);
    const wxImage shown = Shown(*panel_).GetSubImage(wxRect(0, 0, 280, 420));
    // The image is of the panel, so strip coordinates shift by 10; x 120 in the strip is the
    // middle of the second tab.
    EXPECT_EQ(PixelAt(shown, 10 + 120, 10 + 12), TestSkin::kFocusColour);
    EXPECT_EQ(PixelAt(shown, 10 + 40, 10 + 12), TestSkin::kNormalColour);
    EXPECT_EQ(PixelAt(shown, 10 + 200, 10 + 200), kPageColour);
    ExpectLikeReference(shown, "strip-second-selected");
}

TEST_F(TabCtrlTest, AClickShowsThePageMadeOnceAndTellsTheParentAndThePage) {
    strip_->SetCurSel(0);
    Open();
    // Drops whatever opening the frame recorded, leaving only the click's events.
    events_.clear();
    ClickTab(1);
    EXPECT_EQ(events_, (std::vector<std::string>{"changing", "selection", "change"}));
    EXPECT_FALSE(pages_[0]->IsShown());
    EXPECT_TRUE(pages_[1]->IsShown());
    EXPECT_EQ(pages_[1]->selected, 1);
    CountingPage* made = pages_[1].get();
    // The anchor's address identifies the page's window contents; finding the same one after
    // leaving and returning shows they were not rebuilt.
    wxWindow* window = made->FindWindow(TabPage::kAnchorId);
    ClickTab(0);
    ClickTab(1);
    EXPECT_EQ(made->FindWindow(TabPage::kAnchorId), window);
    EXPECT_EQ(pages_[1]->selected, 2);
    EXPECT_FALSE(pages_[2]->HasWindow());
}

TEST_F(TabCtrlTest, RemovingTheCurrentTabLeavesNoCurrentPage) {
    strip_->SetCurSel(0);
    Open();
    strip_->RemovePage(0);
    EXPECT_EQ(strip_->GetCurrentPage(), nullptr);
    EXPECT_EQ(strip_->GetItemCount(), 2);
    // The strip lets go of a removed page without hiding it, so it stays shown here and after the
    // next selection too.
    EXPECT_TRUE(pages_[0]->IsShown());
    // Indexes close up after the removal, so 0 now means the former second page. OnSelChange is
    // called by hand to bring the page in line with the selection.
    strip_->SetCurSel(0);
    strip_->OnSelChange();
    EXPECT_EQ(strip_->GetCurrentPage(), pages_[1].get());
    EXPECT_TRUE(pages_[0]->IsShown());
    EXPECT_TRUE(pages_[1]->IsShown());
}

TEST_F(TabCtrlTest, SelectingTheSelectedTabAgainByCodeShowsItAgainAndTellsTheParent) {
    strip_->SetCurSel(0);
    Open();
    events_.clear();
    strip_->SetCurSel(0);
    strip_->OnSelChange();
    EXPECT_TRUE(pages_[0]->IsShown());
    EXPECT_EQ(events_, std::vector<std::string>{"selection"});
    // The count covers the whole test, opening included.
    EXPECT_EQ(pages_[0]->selected, 1);
}

TEST_F(TabCtrlTest, ATabWithoutASelectedBitmapShowsTheBackgroundWhileSelected) {
    strip_->SetCurSel(2);
    Open();
    const wxImage shown = Shown(*strip_);
    // x 200 is the middle of the selected third tab, where the strip's own colour shows through.
    EXPECT_EQ(PixelAt(shown, 200, 12), kStrip);
    EXPECT_EQ(PixelAt(shown, 40, 12), TestSkin::kNormalColour);
}

TEST_F(TabCtrlTest, ResizingTheStripMovesItsPage) {
    strip_->SetCurSel(0);
    Open();
    strip_->SetSize(300, 300);
    Pump();
    // The position stays; the width follows the strip and the height is 300 less the 25 of the tab
    // row.
    EXPECT_EQ(pages_[0]->GetRect(), wxRect(10, 35, 300, 275));
}

}  // namespace
