// The residence pages of the sample as a person reads them in the program's window: the book
// opened on its residence section, then zoomed with the toolbar's buttons. At every zoom the two
// columns of listings stand side by side with white between them, and the zoomed window shows
// what the reference pictures beside this test show (looked at by a person: one listing a line,
// leader dots up to the number at the column's edge).
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>

#include "book/sections/kvf/KvPage.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/app/KvView.h"
#include "ui/controls/KvfCtrl.h"
#include "ui/controls/SkinButtonCtrl.h"

namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;
using varolis::testing::ComparePictures;
using varolis::testing::GrabWindow;
using varolis::testing::SaveForInspection;

const fs::path kReferences = fs::path(VAROLIS_UI_REFERENCE_DIR);

// The columns of the residence pages' header: where they start and how wide they are, in page
// units at zoom 100.
constexpr int kFirstColumn = 24;
constexpr int kSecondColumn = 324;
constexpr int kColumnWidth = 292;
constexpr int kFirstListing = 60;

class ResidencePages : public varolis::testing::SampleFrameTest {
protected:
    void SetUp() override {
        frame = varolis::testing::ShowSampleFrame(document, "KVF", "Residence", wxSize(1024, 768));
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(view().GetCurrentPageControl(), view().GetKvfControl());
    }

    MFC_Controls::KvfCtrl& Kvf() { return *view().GetKvfControl(); }
    KVF::KvPage& Page() { return *dynamic_cast<KVF::KvPage*>(Kvf().GetPage()); }

    // Clicks the toolbar button, then takes the mouse off the window so that no tooltip
    // stands over the page.
    void Press(int button) {
        Click(*view().GetButton(button));
        mouse.MouseMove(1270, 1020);
        PageFrame::Settle();
    }

    // The number of window rows of the listings' band where the gap between the two columns
    // holds ink: text of the first column running into the second.
    int RowsWithInkInTheGutter(const wxImage& window) {
        const double f = Page().GetZoom() * 0.01;
        const wxPoint offset(Page().GetDrawOffset().x, Page().GetDrawOffset().y);
        const int left = offset.x + static_cast<int>((kFirstColumn + kColumnWidth) * f) + 2;
        const int right = offset.x + static_cast<int>(kSecondColumn * f) - 2;
        const int top = std::max(0, offset.y + static_cast<int>(kFirstListing * f));
        // Within the page's view area: the scroll bars are not the page.
        const MFC_Controls::PageBox& area = Kvf().GetViewArea();
        int rows = 0;
        for (int y = std::max(top, area.top); y < std::min(window.GetHeight(), area.bottom); ++y) {
            bool ink = false;
            for (int x = std::max(left, area.left); x < std::min(right, area.right); ++x)
                ink = ink || window.GetRed(x, y) < 128 || window.GetBlue(x, y) < 128;
            rows += ink ? 1 : 0;
        }
        return rows;
    }

    // The window against its reference picture (made when there is none yet, for a person to
    // look at and keep).
    void ExpectLikeReference(const wxImage& window, const std::string& name) {
        const std::string shown = SaveForInspection(window, name);
        const fs::path reference = kReferences / (name + ".png");
        wxImage expected;
        ASSERT_TRUE(expected.LoadFile(wxString::FromUTF8(reference.string()), wxBITMAP_TYPE_PNG))
            << reference << " (the window is in " << shown << ")";
        const varolis::testing::PictureDifference difference = ComparePictures(window, expected);
        EXPECT_TRUE(difference.sameSize) << name;
        EXPECT_LT(difference.differingFraction, 0.005) << name << ": " << shown;
        EXPECT_LT(difference.meanDifference, 2.0) << name << ": " << shown;
    }
};

TEST_F(ResidencePages, ListingsReadAsTwoColumnsAtEveryZoom) {
    const struct {
        int button;
        const char* name;
    } steps[] = {
        {0, ""},
        {KvView::kZoomIn, "residence-zoomed-in"},
        {KvView::kZoomIn, "residence-zoomed-in-twice"},
        {KvView::kZoomOut, "residence-zoomed-out"},
    };
    int previousZoom = 0;
    for (const auto& step : steps) {
        if (step.button) Press(step.button);
        SCOPED_TRACE(*step.name ? step.name : "opened");
        ASSERT_NE(Kvf().GetPage(), nullptr);
        EXPECT_NE(Page().GetZoom(), previousZoom) << "the button changed the zoom";
        previousZoom = Page().GetZoom();
        const wxImage window = GrabWindow(Kvf());
        EXPECT_EQ(RowsWithInkInTheGutter(window), 0);
        if (*step.name) ExpectLikeReference(window, step.name);
    }
}

}  // namespace
