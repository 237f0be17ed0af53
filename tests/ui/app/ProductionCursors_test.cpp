// The cursor over the page in the program's own window while a production mode is on, on a copy
// of the sample whose yellow pages start in the mode "FINAL LINKS" (tools and URL mode on):
// the links keep the hand and show their address in the link tip, the page around them shows
// the link-placing cross hair; the rasterize and display-ad modes switched on by their keys
// show their own cross hairs over links too; with the tools off the links show the hand alone.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "tests/ui/app/CopiedSample.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/LinkTipWindow.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

using MFC_Controls::PdfCtrl;
using page_testing::PageFrame;
using varolis::testing::ModalAnswers;

// The web link of the yellow pages' first page (tools/sample_sections.py) and a place of the page
// away from every link, in page space.
constexpr v5r::Point kWebLink{222, 492};
constexpr v5r::Point kNoLink{222, 420};
constexpr const char* kWebAddress = "http://127.0.0.1/spring";

class ProductionCursors : public ::testing::Test {
protected:
    void SetUp() override {
        sample.SetYellowProductionRecord("FINAL LINKS");
        ASSERT_TRUE(sample.Open());
        if (!Control().GetPage()) Click(*View().GetButton(KvView::kNextPage));
        ASSERT_EQ(View().GetPageIndex(), 0) << "the yellow pages' first page";
    }

    KvView& View() { return *sample.frame->GetView(); }
    PdfCtrl& Control() { return *View().GetPageControl(); }
    void Click(wxWindow& window) {
        const wxRect rect = window.GetScreenRect();
        mouse.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
        PageFrame::Settle();
        mouse.MouseClick();
        PageFrame::Settle();
    }
    void MoveTo(v5r::Point onPage) {
        const v5r::Point client = Control().PageToDevicePoint(onPage);
        const wxPoint screen = Control().ClientToScreen(
            wxPoint(static_cast<int>(client.x), static_cast<int>(client.y)));
        mouse.MouseMove(screen.x, screen.y);
        PageFrame::Settle();
        // A second step inside the same place, so that the motion arrives after the page is
        // laid out at the size the mode gave the window.
        mouse.MouseMove(screen.x + 1, screen.y);
        PageFrame::Settle();
    }
    // Ctrl+Shift and the letter through the application's key filter, its message answered.
    void Press(char letter) {
        std::string message;
        ModalAnswers::Instance().ExpectAnswered(wxID_OK, [&message](wxDialog& dialog) {
            if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
                message = box->GetMessage().utf8_string();
        });
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = letter;
        key.m_controlDown = true;
        key.m_shiftDown = true;
        ASSERT_EQ(KvApp::Get().FilterEvent(key), wxApp::Event_Processed);
        PageFrame::Settle();
        EXPECT_EQ(ModalAnswers::Instance().Pending(), 0u) << "the message of Ctrl+Shift+" << letter;
    }
    ::testing::AssertionResult CursorIs(int id) {
        const wxPoint hotSpot = id == PdfCtrl::kHandCursor ? wxPoint() : PdfCtrl::kCrossHairHotSpot;
        if (Control().GetCursor().IsSameAs(UiResources::LoadCursor(id, hotSpot))) {
            return ::testing::AssertionSuccess();
        }
        for (int other : {PdfCtrl::kHandCursor, PdfCtrl::kDisplayAdCursor,
                          PdfCtrl::kRasterizeCursor, PdfCtrl::kLinkCursor}) {
            const wxPoint spot =
                other == PdfCtrl::kHandCursor ? wxPoint() : PdfCtrl::kCrossHairHotSpot;
            if (Control().GetCursor().IsSameAs(UiResources::LoadCursor(other, spot))) {
                return ::testing::AssertionFailure() << "the cursor is " << other << ", not " << id;
            }
        }
        return ::testing::AssertionFailure() << "the cursor is none of the page's, not " << id;
    }
    bool TipShows(const std::string& text) {
        MFC_Controls::LinkTipWindow* tip = Control().GetLinkTip();
        return tip && tip->IsShown() && tip->GetText() == text;
    }
    bool TipHidden() {
        MFC_Controls::LinkTipWindow* tip = Control().GetLinkTip();
        return !tip || !tip->IsShown();
    }

    varolis::testing::CopiedSample sample;
    wxUIActionSimulator mouse;
};

TEST_F(ProductionCursors, EachModeShowsItsCursorAndLinksTheirAddress) {
    // URL mode: links keep the hand and name their address; the page shows the link cross hair.
    MoveTo(kWebLink);
    EXPECT_TRUE(CursorIs(PdfCtrl::kHandCursor));
    EXPECT_TRUE(TipShows(kWebAddress));
    MoveTo(kNoLink);
    EXPECT_TRUE(CursorIs(PdfCtrl::kLinkCursor));
    EXPECT_TRUE(TipHidden());

    // Rasterize selection: its cross hair over links too, and no tip.
    Press('R');
    MoveTo(kWebLink);
    EXPECT_TRUE(CursorIs(PdfCtrl::kRasterizeCursor));
    EXPECT_TRUE(TipHidden());

    // Online display ads: its own cross hair.
    Press('O');
    MoveTo(kWebLink);
    EXPECT_TRUE(CursorIs(PdfCtrl::kDisplayAdCursor));
    EXPECT_TRUE(TipHidden());

    // Tools off: the hand over links, no tip.
    Press('P');
    MoveTo(kWebLink);
    EXPECT_TRUE(CursorIs(PdfCtrl::kHandCursor));
    EXPECT_TRUE(TipHidden());
    MoveTo(kNoLink);
    EXPECT_FALSE(Control().GetCursor().IsOk()) << "the standard arrow";
}

}  // namespace
