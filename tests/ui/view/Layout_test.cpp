// The main view with its tab strip and its banners laid out at two window sizes: compared with
// the reference pictures beside the tests at a tolerance, and no child overlapping another or
// leaving the window.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/view/BannerPictures.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

using page_testing::PageFrame;

struct WindowSize {
    int width;
    int height;
    const char* name;
};

class ViewLayout : public ::testing::TestWithParam<WindowSize> {
protected:
    void SetUp() override {
        // A pointer left over a button by an earlier test would show its tooltip.
        wxUIActionSimulator().MouseMove(1910, 1190);
        frame = varolis::testing::ShowSampleFrame(document, "yel", "Yellow Pages",
                                                  wxSize(GetParam().width, GetParam().height));
        ASSERT_NE(frame, nullptr);
        PageFrame::Settle();
        PageFrame::Settle();
        ASSERT_TRUE(view_testing::YellowPagesBannersShown(*frame->GetView()));
    }
    void TearDown() override {
        if (!frame) return;
        frame->Destroy();
        PageFrame::Settle();
    }

    std::unique_ptr<KvDoc> document;
    KvFrame* frame = nullptr;
};

// The children that must not overlap each other: the toolbar buttons, the page box, the tab
// strip, the banner strip and the page control.
std::vector<wxWindow*> LaidOut(KvView& view) {
    std::vector<wxWindow*> windows;
    for (wxWindow* child : view.GetChildren()) {
        if (!child->IsShown()) continue;
        if (dynamic_cast<MFC_Controls::SkinButtonCtrl*>(child) || child == view.GetPageBox() ||
            child->GetId() == KvView::kTabStrip || child->GetId() == KvView::kBannerStrip ||
            child == reinterpret_cast<wxWindow*>(view.GetPageControl())) {
            windows.push_back(child);
        }
    }
    return windows;
}

// The page box stands on the band between the page buttons, inside it.
bool OnItsBand(KvView& view, wxWindow& a, wxWindow& b) {
    wxWindow* box = view.GetPageBox();
    wxWindow* band = view.GetButton(KvView::kPageBand);
    if (!((&a == box && &b == band) || (&a == band && &b == box))) return false;
    EXPECT_TRUE(band->GetRect().Contains(box->GetRect())) << "the page box leaves its band";
    return true;
}

TEST_P(ViewLayout, NothingOverlapsOrLeavesTheWindowAndTheWindowLooksLikeItsReference) {
    KvView& view = *frame->GetView();
    const wxRect client(wxPoint(0, 0), view.GetClientSize());
    EXPECT_EQ(frame->GetClientSize(), wxSize(GetParam().width, GetParam().height));
    const std::vector<wxWindow*> windows = LaidOut(view);
    ASSERT_GE(windows.size(), 10u);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const wxRect a = windows[i]->GetRect();
        EXPECT_TRUE(client.Contains(a)) << windows[i]->GetId() << " leaves the window";
        for (std::size_t j = i + 1; j < windows.size(); ++j) {
            if (OnItsBand(view, *windows[i], *windows[j])) continue;
            EXPECT_FALSE(a.Intersects(windows[j]->GetRect()))
                << windows[i]->GetId() << " overlaps " << windows[j]->GetId();
        }
    }
    const wxImage shown = varolis::testing::GrabWindow(*frame);
    const std::string reference =
        std::string(VAROLIS_UI_REFERENCE_DIR) + "/" + GetParam().name + ".png";
    wxImage expected;
    ASSERT_TRUE(expected.LoadFile(wxString::FromUTF8(reference), wxBITMAP_TYPE_PNG))
        << "no reference; the window is in "
        << varolis::testing::SaveForInspection(shown, GetParam().name);
    const auto difference = varolis::testing::ComparePictures(shown, expected);
    EXPECT_TRUE(difference.sameSize && difference.meanDifference < 2.0 &&
                difference.differingFraction < 0.005)
        << "mean " << difference.meanDifference << ", differing " << difference.differingFraction
        << "; the window is in " << varolis::testing::SaveForInspection(shown, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ViewLayout,
                         ::testing::Values(WindowSize{1024, 768, "view-1024x768"},
                                           WindowSize{1920, 1080, "view-1920x1080"}));

}  // namespace
