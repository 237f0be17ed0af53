/*
 * Checks how a tab page stacks headers and panes, opens and closes them, and passes requests on to
 * the view. Each test has a page of 240 by 400 already on screen and builds its own stack through
 * CreateShades, then compares header positions, check marks and the calls the view recorded.
 * Clicks and messages take effect through the event loop, so tests pump until the result appears
 * before judging it. The heights expected all follow from the page height, the header row and a
 * margin of 9.
 */
#include "ui/tabs/TabPage.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <memory>

#include "book/PageLocation.h"
#include "tests/ui/controls/TestSkin.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/RegisteredMessages.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/controls/skin/SkinShadePage.h"
#include "ui/tabs/catalog/ShadeBtnForSmartBookmark.h"
#include "ui/tabs/directories/ShadeBtnForPopup.h"
#include "ui/view/ViewServices.h"

namespace {

using MFC_Controls::SkinShadeCtrl;
using MFC_Controls::SkinShadePage;
using MFC_Controls::TabPage;
using varolis::testing::Pump;
using varolis::testing::PumpUntil;
using varolis::testing::TestSkin;

// What the view was asked to do.
class RecordingView : public MFC_Controls::ViewServices {
public:
    // Calls of every kind go into one list as text, so a test can check their order as well as
    // their arguments.
    void BeginChange() override { calls.push_back("begin"); }
    void EndChange() override { calls.push_back("end"); }
    void ShowHtmlPage(const std::string& path) override { calls.push_back("html " + path); }
    void GoToLocation(const Kv::PageLocation& location) override {
        calls.push_back("location " + std::to_string(location.GetPageIndex()));
    }
    void GoToAppLink(const std::string& text) override { calls.push_back("app " + text); }
    std::vector<std::string> calls;
};

// A tab page whose CreateShades stacks the given number of panes, then the buttons asked for,
// and opens the pane of the given index.
class StackPage : public TabPage {
public:
    explicit StackPage(MFC_Controls::ViewServices& view)
        : TabPage(TestSkin::kPageTemplate, view), view_(view) {}

    // Headers are added between BeginShades and ChooseOpen, since the open index refers to those
    // already added; stacking comes last, when the full set and the open pane are known. The
    // buttons follow the panes, so with two panes a popup button has index 2.
    void CreateShades(int paneCount, int open, bool popupButton = false, bool bookmark = false) {
        BeginShades();
        for (int i = 0; i < paneCount; ++i) {
            AddShade(
                new SkinShadePage(TestSkin::kPaneTemplate),
                {TestSkin::kClosed, TestSkin::kOpen, TestSkin::kClosedHover, TestSkin::kOpenHover},
                193);
        }
        if (popupButton) {
            popup = new Tabs::Directories::ShadeBtnForPopup(
                this, view_, NextShadeId(), GetAnchorRect().GetPosition(), wxSize(150, 20));
            popup->pagePath = "xtr/mapus.htm";
            popup->SetBitmaps(TestSkin::kClosed, TestSkin::kClosed, TestSkin::kClosed,
                              TestSkin::kClosed, 0, 0, 0, 0, false, 0, true);
            AddShadeButton(popup);
        }
        if (bookmark) {
            // Made at the anchor's position like the popup button; both take their ID from
            // NextShadeId and join the same stack as the pane headers.
            smart = new Tabs::Catalog::ShadeBtnForSmartBookmark(
                this, view_, NextShadeId(), GetAnchorRect().GetPosition(), wxSize(150, 20));
            smart->SetBitmaps(TestSkin::kClosed, TestSkin::kClosed, TestSkin::kClosed,
                              TestSkin::kClosed, 0, 0, 0, 0, false, 0, true);
            smart->SetLocation(Kv::PageLocation(12, 0, 0));
            AddShadeButton(smart);
        }
        ChooseOpen(open);
        StackShades();
    }
    void LayoutShades(int cx, int cy) override { LayoutShadesCommon(cx, cy); }
    // Binding is left to the test that resizes; the others run without this handler.
    void WatchSize() { Bind(wxEVT_SIZE, &StackPage::OnSizeLayout, this); }
    void MapHtmlMessages() { BindHtmlMessages(); }

    Tabs::Directories::ShadeBtnForPopup* popup = nullptr;
    Tabs::Catalog::ShadeBtnForSmartBookmark* smart = nullptr;

private:
    MFC_Controls::ViewServices& view_;
};

class TabPageTest : public ::testing::Test {
protected:
    // The page object is made without a parent, and CreatePage gives it its window, so sizing and
    // showing must come after. The height of 400 set here feeds the pane heights the tests expect.
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("page"), wxPoint(0, 0), wxSize(300, 600));
        holder_ = new wxPanel(frame_);
        page_ = std::make_unique<StackPage>(view_);
        ASSERT_TRUE(page_->CreatePage(holder_));
        page_->SetSize(0, 0, 240, 400);
        page_->Show();
        frame_->Show();
        varolis::testing::Shown(*frame_);
    }
    // page_ owns a window that is also a child of holder_, so it is released before the frame
    // destroys its children.
    void TearDown() override {
        page_.reset();
        varolis::testing::CloseFrame(frame_);
    }
    // One entry per header in stacking order, buttons included; a checked header is one whose pane
    // is open.
    std::vector<bool> Checks() const {
        std::vector<bool> checks;
        for (SkinShadeCtrl* shade : page_->GetShades()) checks.push_back(shade->GetCheck());
        return checks;
    }
    std::vector<int> Tops() const {
        std::vector<int> tops;
        for (SkinShadeCtrl* shade : page_->GetShades()) tops.push_back(shade->GetPosition().y);
        return tops;
    }
    // Clicks the middle of the window and pumps, but does not wait for an outcome; callers do that
    // with PumpUntil.
    void Click(wxWindow& window) {
        sim_.MouseMove(
            window.ClientToScreen(wxPoint(window.GetSize().x / 2, window.GetSize().y / 2)));
        Pump();
        sim_.MouseClick();
        Pump();
    }

    TestSkin skin_;
    RecordingView view_;
    wxFrame* frame_ = nullptr;
    wxPanel* holder_ = nullptr;
    std::unique_ptr<StackPage> page_;
    wxUIActionSimulator sim_;
};

// Headers sit 25 apart at 20, 45 and 70, and the last ends at 90. The open pane gets 400 - 90 - 9
// = 301 and starts at 65, right under its header, which pushes the third header from 70 to 371.
TEST_F(TabPageTest, TheStackStartsAtTheAnchorAndOpensTheChosenPaneWithTheHeightLeft) {
    page_->CreateShades(3, 1);
    EXPECT_EQ(page_->GetHeadersBottom(), 90);
    EXPECT_EQ(Tops(), (std::vector<int>{20, 45, 70 + 301}));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));
    SkinShadePage* open = page_->GetPanes()[1];
    EXPECT_TRUE(open->IsShown());
    EXPECT_EQ(open->GetRect(), wxRect(9, 65, 150, 400 - 90 - 9));
    EXPECT_EQ(page_->GetShades()[0]->GetLabel(), wxS("POPULAR_HEADINGS"));
    EXPECT_EQ(open->GetBackgroundColour(), wxColour(242, 235, 59));
    EXPECT_EQ(page_->GetShades()[0]->GetId(), 1047);
}

TEST_F(TabPageTest, StaticTextsStandOnThePageColourInTheTextColour) {
    auto* text = new wxStaticText(page_.get(), wxID_ANY, wxS("Type a name"), wxPoint(9, 300));
    const wxColour page(100, 145, 204);
    // The text was added before this call, so the new colour has to reach children that already
    // exist.
    page_->SetBkColor(page);
    EXPECT_EQ(text->GetBackgroundColour(), page);
    EXPECT_EQ(text->GetForegroundColour(), UiResources::LoadColor(176));
    const wxImage shown = varolis::testing::Shown(*page_);
    const wxRect box = text->GetRect();
    // One pixel in from the corner, to sample the text's ground rather than its lettering.
    EXPECT_EQ(varolis::testing::PixelAt(shown, box.x + 1, box.y + 1), page);
}

// Covers -1 with no headers at all and 5 with only two; neither may check a header or show a pane.
TEST_F(TabPageTest, APageWithoutHeadersOrWithTheOpenIndexBeyondThemOpensNothing) {
    page_->CreateShades(0, -1);
    EXPECT_TRUE(page_->GetShades().empty());
    page_->CreateShades(2, 5);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false}));
    for (SkinShadePage* pane : page_->GetPanes()) EXPECT_FALSE(pane->IsShown());
}

TEST_F(TabPageTest, ResizingThePageReopensTheOpenPaneAtTheNewHeight) {
    // Bound before the resize, as it is this handler that lays the stack out again.
    page_->WatchSize();
    page_->CreateShades(3, 0);
    EXPECT_EQ(page_->GetPanes()[0]->GetSize().y, 301);
    page_->SetSize(240, 300);
    Pump();
    // The new height gives 300 - 90 - 9 = 201, so the headers below the pane move up to 246 and
    // 271.
    EXPECT_EQ(page_->GetPanes()[0]->GetSize().y, 201);
    EXPECT_EQ(Tops(), (std::vector<int>{20, 45 + 201, 70 + 201}));
}

TEST_F(TabPageTest, ClickingTheOpenHeaderClosesItsPane) {
    page_->CreateShades(3, 0);
    Click(*page_->GetShades()[0]);
    ASSERT_TRUE(PumpUntil([&] { return !page_->GetShades()[0]->GetCheck(); }));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
    // With no pane open the headers return to their even spacing of 25.
    EXPECT_EQ(Tops(), (std::vector<int>{20, 45, 70}));
}

TEST_F(TabPageTest, ASmartBookmarkMovesTheViewAndLeavesThePaneOpen) {
    page_->CreateShades(2, 0, false, true);
    SkinShadePage* open = page_->GetPanes()[0];
    ASSERT_TRUE(open->IsShown());
    Click(*page_->smart);
    ASSERT_TRUE(PumpUntil([&] { return !view_.calls.empty(); }));
    // The 12 is the page index from the location CreateShades gave the bookmark.
    EXPECT_EQ(view_.calls, std::vector<std::string>{"location 12"});
    EXPECT_TRUE(open->IsShown());
    EXPECT_TRUE(page_->GetShades()[0]->GetCheck());
}

// The view sees begin, the page, then end, so closing the pane and showing the page count as one
// change. Waiting for three calls makes sure the closing one has arrived.
TEST_F(TabPageTest, APopupButtonClosesTheOpenPaneAndShowsItsPageInOneViewChange) {
    page_->CreateShades(2, 1, true);
    Click(*page_->popup);
    ASSERT_TRUE(PumpUntil([&] { return view_.calls.size() == 3; }));
    EXPECT_EQ(view_.calls, (std::vector<std::string>{"begin", "html xtr/mapus.htm", "end"}));
    Pump();
    // Three entries: two pane headers and the popup button, which does not stay checked itself.
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(page_->GetPanes()[1]->IsShown());
}

TEST_F(TabPageTest, AnAppLinkFromAWebControlOnThePageGoesToTheView) {
    page_->MapHtmlMessages();
    // A plain panel is enough as sender, since the page handles the message and not the control;
    // the page owns it as a child window.
    auto* child = new wxPanel(page_.get(), 1001);
    RegisteredMessageEvent app(HTMLCTRL_MESSAGE_APP_JX, child);
    app.text = "book=1&page=3";
    EXPECT_TRUE(RegisteredMessages::SendToParent(child, app));
    // The link is followed once the web control's handler has returned.
    EXPECT_TRUE(view_.calls.empty());
    ASSERT_TRUE(PumpUntil([&] { return !view_.calls.empty(); }));
    EXPECT_EQ(view_.calls, std::vector<std::string>{"app book=1&page=3"});
}

}  // namespace
