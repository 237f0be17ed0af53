/*
 * Checks headers that open and close panes beneath them and shift the headers below to make room.
 * The fixture stacks headers in one group, ties a pane to each, and reads the headers' top
 * positions as the measure of the layout. Checking a header, by click, key or call, shows its
 * pane; in the check-box accordion that also closes the pane open before. Other tests cover the
 * drawn states, the height limits, push and radio headers, keys inside a pane and a pane with no
 * window. The last one tests a framed box that takes the place of another control.
 */
#include "ui/controls/skin/SkinShadeCtrl.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <memory>

#include "tests/ui/controls/TestSkin.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/skin/SkinShadePage.h"
#include "ui/controls/skin/StaticBoxCtrl.h"

namespace {

using MFC_Controls::SkinButtonBase;
using MFC_Controls::SkinShadeCtrl;
using MFC_Controls::SkinShadePage;
using varolis::testing::ExpectLikeReference;
using varolis::testing::PixelAt;
using varolis::testing::Pump;
using varolis::testing::PumpUntil;
using varolis::testing::TestSkin;

// A pane that counts its hooks.
class CountingPane : public SkinShadePage {
public:
    // The template is the 150 x 120 panel of the test skin; the layout numbers in the tests follow
    // from that height.
    CountingPane() : SkinShadePage(TestSkin::kPaneTemplate) {}
    void OnPaneShown() override { ++shown; }
    void OnPaneHidden() override { ++hidden; }
    int shown = 0;
    int hidden = 0;
};

// A push-kind header that counts its clicks.
class ButtonHeader : public SkinShadeCtrl {
public:
    ButtonHeader(wxWindow* parent, int id, const wxPoint& pos)
        : SkinShadeCtrl(parent, id, wxS("Go"), pos, wxSize(150, 20), kPush) {}
    int clicks = 0;

protected:
    // Replaces the header's click hook, which is where a push header reports its click; the tests
    // expect no button event at the parent.
    void OnHeaderClick() override { ++clicks; }
};

class SkinShadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("panes"), wxPoint(0, 0), wxSize(300, 700));
        panel_ = new wxPanel(frame_);
        panel_->SetBackgroundColour(wxColour(255, 240, 200));
        // Collects button events that travel up to the panel, so a test can also show that none
        // arrived.
        panel_->Bind(wxEVT_BUTTON,
                     [this](wxCommandEvent& event) { parentClicks_.push_back(event.GetId()); });
        frame_->Show();
        varolis::testing::Shown(*frame_);
    }
    void TearDown() override {
        // The panes are the page's: they go before the window they stand in.
        panes_.clear();
        varolis::testing::CloseFrame(frame_);
    }
    // Three check-box headers stacked 5 pixels apart from y = 10, each with its pane.
    void MakeAccordion(int count = 3) {
        // The header tops are 10, 35 and 60: each header is 20 high with a gap of 5.
        for (int i = 0; i < count; ++i) {
            auto* header = new SkinShadeCtrl(panel_, 1047 + i, wxS("Pane"), wxPoint(9, 10 + 25 * i),
                                             wxSize(150, 20));
            // Only the first header starts a group, so those after it join the same one and close
            // each other.
            header->SetGroupStart(i == 0);
            panes_.push_back(std::make_unique<CountingPane>());
            // The header is handed a plain pointer while the fixture keeps ownership, so a pane
            // has to outlive its use by the header.
            header->AttachPage(panes_.back().get());
            // Headers take their bitmaps in another order than buttons: closed, open, closed under
            // the pointer, open under the pointer.
            header->SetBitmaps(TestSkin::kClosed, TestSkin::kOpen, TestSkin::kClosedHover,
                               TestSkin::kOpenHover, 0, 0, 0, 1, false, 0, true);
            headers_.push_back(header);
        }
        Pump();
    }
    std::vector<int> Tops() const {
        std::vector<int> tops;
        for (SkinShadeCtrl* header : headers_) tops.push_back(header->GetPosition().y);
        return tops;
    }
    void ClickAt(const wxPoint& screen) {
        sim_.MouseMove(screen);
        Pump();
        sim_.MouseClick();
        Pump();
    }
    wxPoint Centre(wxWindow& window) const {
        return window.ClientToScreen(wxPoint(window.GetSize().x / 2, window.GetSize().y / 2));
    }

    TestSkin skin_;
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    std::vector<std::unique_ptr<CountingPane>> panes_;
    std::vector<SkinShadeCtrl*> headers_;
    std::vector<int> parentClicks_;
    wxUIActionSimulator sim_;
};

TEST_F(SkinShadeTest, TheAccordionOpensOnePaneAtATimeAndMovesTheHeadersBelowIt) {
    MakeAccordion();
    // Attaching the page has already created its window, though it stays hidden until the header
    // is checked.
    ASSERT_TRUE(panes_[0]->HasWindow());
    EXPECT_FALSE(panes_[0]->IsShown());
    EXPECT_EQ(Tops(), (std::vector<int>{10, 35, 60}));

    ClickAt(Centre(*headers_[0]));
    ASSERT_TRUE(PumpUntil([&] { return headers_[0]->GetCheck(); }));
    EXPECT_TRUE(panes_[0]->IsShown());
    EXPECT_EQ(panes_[0]->GetRect(), wxRect(9, 30, 150, 120));
    // The pane starts at the header's bottom, 10 + 20 = 30, and is 120 high, so the headers below
    // move from 35 and 60 to 155 and 180.
    EXPECT_EQ(Tops(), (std::vector<int>{10, 155, 180}));

    // The centre is worked out anew, as this header now stands at 155 and no longer at 35.
    ClickAt(Centre(*headers_[1]));
    ASSERT_TRUE(PumpUntil([&] { return headers_[1]->GetCheck() && !headers_[0]->GetCheck(); }));
    EXPECT_FALSE(panes_[0]->IsShown());
    EXPECT_TRUE(panes_[1]->IsShown());
    // One pane closes as the other opens: the second header returns to 35, its pane fills 55 to
    // 175, and the third stays at 60 + 120 = 180.
    EXPECT_EQ(Tops(), (std::vector<int>{10, 35, 180}));
    EXPECT_EQ(panes_[1]->GetPosition(), wxPoint(9, 55));
    EXPECT_EQ(panes_[0]->hidden, 1);
    EXPECT_EQ(panes_[1]->shown, 1);
    ExpectLikeReference(varolis::testing::Shown(*panel_).GetSubImage(wxRect(0, 0, 170, 210)),
                        "accordion-second-open");

    // Clicking the open header closes it, so a group of check-box headers may have no pane open.
    ClickAt(Centre(*headers_[1]));
    ASSERT_TRUE(PumpUntil([&] { return !headers_[1]->GetCheck(); }));
    EXPECT_FALSE(panes_[1]->IsShown());
    EXPECT_EQ(Tops(), (std::vector<int>{10, 35, 60}));
}

TEST_F(SkinShadeTest, TheHeaderStatesAreDrawnLikeTheirReferences) {
    MakeAccordion(1);
    SkinShadeCtrl& header = *headers_[0];
    // A point on the screen right of the headers, which end at x = 159 in the panel, so that
    // nothing is hovered.
    sim_.MouseMove(wxPoint(280, 600));
    Pump();
    header.DrawPicture();
    ExpectLikeReference(header.GetPicture(), "header-closed");
    sim_.MouseMove(Centre(header));
    ASSERT_TRUE(PumpUntil([&] { return header.IsHovering(); }));
    header.DrawPicture();
    // Column 100 is clear of the white stripe that the header bitmaps carry in column 2.
    EXPECT_EQ(PixelAt(header.GetPicture(), 100, 3), TestSkin::kHoverColour);
    ExpectLikeReference(header.GetPicture(), "header-closed-hover");
    header.SetCheck(true);
    sim_.MouseMove(wxPoint(280, 600));
    Pump();
    // An open header with the focus shows its open-hover bitmap; without it the open one.
    header.DrawPicture();
    // The open-hover bitmap is painted in the focus colour and the open one in the pressed colour,
    // so this one pixel tells the two apart.
    EXPECT_EQ(PixelAt(header.GetPicture(), 100, 3), TestSkin::kFocusColour);
    (new wxTextCtrl(panel_, wxID_ANY, wxString(), wxPoint(9, 300)))->SetFocus();
    // The text field took the focus only as a request; drawing before the header lost its flag
    // would still give the focused look.
    ASSERT_TRUE(PumpUntil([&] { return !header.HasFocusFlag(); }));
    header.DrawPicture();
    EXPECT_EQ(PixelAt(header.GetPicture(), 100, 3), TestSkin::kPressedColour);
    ExpectLikeReference(header.GetPicture(), "header-open");
}

TEST_F(SkinShadeTest, AnAvailableHeightAboveThePanesMaximumGivesTheMaximumAtOnce) {
    MakeAccordion();
    // Set before the header opens; the pane's maximum then caps whatever height is offered.
    panes_[0]->maximumHeight = 200;
    headers_[0]->SetCheck(true);
    Pump();
    headers_[0]->SetAvailableHeight(300);
    EXPECT_EQ(headers_[0]->GetAvailableHeight(), 200);
    EXPECT_EQ(panes_[0]->GetSize().y, 200);
    // The height used is the smaller of 300 and 200, so the lower headers stand at 35 + 200 and 60
    // + 200. An offer of 150 is under the maximum and is taken as it is, giving 185 and 210.
    EXPECT_EQ(Tops(), (std::vector<int>{10, 235, 260}));
    headers_[0]->SetAvailableHeight(150);
    EXPECT_EQ(panes_[0]->GetSize().y, 150);
    EXPECT_EQ(Tops(), (std::vector<int>{10, 185, 210}));
}

TEST_F(SkinShadeTest, DownArrowOpensAFocusedHeaderAndUpArrowClosesIt) {
    MakeAccordion();
    // The arrow keys act on the header that has the focus, not on the group as a whole.
    headers_[2]->SetFocus();
    Pump();
    sim_.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return headers_[2]->GetCheck(); }));
    EXPECT_TRUE(panes_[2]->IsShown());
    sim_.Char(WXK_UP);
    ASSERT_TRUE(PumpUntil([&] { return !headers_[2]->GetCheck(); }));
    EXPECT_FALSE(panes_[2]->IsShown());
}

TEST_F(SkinShadeTest, APushHeaderClosesTheGroupsPaneAndRunsItsHookWithoutTellingTheParent) {
    MakeAccordion(2);
    // It has no group start flag, so it joins the group of the two headers made before it.
    auto* button = new ButtonHeader(panel_, 1060, wxPoint(9, 60));
    Pump();
    headers_[0]->SetCheck(true);
    Pump();
    // Taken after the pane has opened, so the click finds the button wherever the layout has put
    // it.
    ClickAt(Centre(*button));
    ASSERT_TRUE(PumpUntil([&] { return button->clicks == 1; }));
    Pump();
    EXPECT_FALSE(panes_[0]->IsShown());
    EXPECT_FALSE(headers_[0]->GetCheck());
    EXPECT_EQ(Tops(), (std::vector<int>{10, 35}));
    // Back at, or still at, its first position once the pane is closed.
    EXPECT_EQ(button->GetPosition().y, 60);
    EXPECT_TRUE(parentClicks_.empty());
}

TEST_F(SkinShadeTest, RadioHeadersOfAGroupKeepOneChecked) {
    std::vector<SkinShadeCtrl*> radios;
    for (int i = 0; i < 3; ++i) {
        // These headers have no pane attached, so the test covers only the exclusive check.
        radios.push_back(new SkinShadeCtrl(panel_, 1070 + i, wxS("R"), wxPoint(9, 10 + 25 * i),
                                           wxSize(150, 20), SkinButtonBase::kRadio));
    }
    radios[0]->SetGroupStart(true);
    Pump();
    ClickAt(Centre(*radios[0]));
    ASSERT_TRUE(PumpUntil([&] { return radios[0]->GetCheck(); }));
    ClickAt(Centre(*radios[2]));
    ASSERT_TRUE(PumpUntil([&] { return radios[2]->GetCheck() && !radios[0]->GetCheck(); }));
    EXPECT_FALSE(radios[1]->GetCheck());
}

TEST_F(SkinShadeTest, EnterInTheQueryFieldClicksTheDefaultButtonAndEscapeDoesNothing) {
    MakeAccordion(1);
    CountingPane& pane = *panes_[0];
    pane.enterClicksDefault = true;
    // 1042 is the Find button in the pane's template; its event travels up to the handler bound on
    // the pane.
    pane.defaultButtonId = 1042;
    int found = 0;
    pane.Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        if (event.GetId() == 1042) ++found;
    });
    headers_[0]->SetCheck(true);
    Pump();
    auto* field = wxDynamicCast(pane.FindWindow(1015), wxTextCtrl);
    ASSERT_NE(field, nullptr);
    field->SetFocus();
    Pump();
    sim_.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return found == 1; }));
    sim_.Char(WXK_ESCAPE);
    Pump();
    // Escape must neither hide the pane nor uncheck its header.
    EXPECT_TRUE(pane.IsShown());
    EXPECT_TRUE(headers_[0]->GetCheck());
    pane.enterClicksDefault = false;
    sim_.Char(WXK_RETURN);
    Pump();
    // With the flag off, Enter in the same field leaves the count at 1.
    EXPECT_EQ(found, 1);
}

TEST_F(SkinShadeTest, APaneWithoutATemplateHasNoWindowAndItsHeaderStillOpens) {
    // The skin has no template with this id, so attaching the page cannot create a window.
    SkinShadePage missing(4242);
    auto* header = new SkinShadeCtrl(panel_, 1080, wxS("None"), wxPoint(9, 10), wxSize(150, 20));
    header->AttachPage(&missing);
    EXPECT_FALSE(missing.HasWindow());
    header->SetCheck(true);
    EXPECT_TRUE(header->GetCheck());
    EXPECT_EQ(header->GetPageRect(), wxRect());
    // The page is a local variable and goes at the end of the test, before TearDown; a child
    // window is deleted at once by Destroy, so the header never points to a dead page.
    header->Destroy();
}

TEST_F(SkinShadeTest, AFramedBoxInPlaceOfAPlaceholderPaintsAGreyAreaWithADarkerFrame) {
    new wxPanel(panel_, 1035, wxPoint(30, 40), wxSize(100, 20));
    auto* box = new MFC_Controls::StaticBoxCtrl;
    ASSERT_TRUE(box->CreateInPlace(1035, panel_));
    EXPECT_EQ(box->GetRect(), wxRect(30, 40, 100, 20));
    // A lookup by id now finds the box, so the placeholder no longer answers to 1035.
    EXPECT_EQ(panel_->FindWindow(1035), box);
    const wxImage shown = varolis::testing::Shown(*box);
    EXPECT_EQ(PixelAt(shown, 0, 0), wxColour(128, 128, 128));
    EXPECT_EQ(PixelAt(shown, 99, 19), wxColour(128, 128, 128));
    // Grey 192 right inside the corner pixel of 128 shows that the frame is one pixel wide.
    EXPECT_EQ(PixelAt(shown, 1, 1), wxColour(192, 192, 192));
    EXPECT_EQ(PixelAt(shown, 50, 10), wxColour(192, 192, 192));
    // With no child of that id there is nothing to replace, and the call reports false.
    EXPECT_FALSE(MFC_Controls::StaticBoxCtrl().CreateInPlace(999, panel_));
}

}  // namespace
