// The residence pages of the sample as a person reads them in the program's window: the book
// opened on its residence section, then zoomed with the toolbar's buttons. At every zoom the two
// columns of listings stand side by side with white between them, and the zoomed window shows
// what the reference pictures beside this test show (looked at by a person: one listing a line,
// leader dots up to the number at the column's edge). Opened as a new user opens them, at the
// section's own zoom, the right column is always within reach: the page fits the view, or the
// horizontal bar scrolls to its end; zoomed out past the smallest step, the whole page shows.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/scrolbar.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>

#include "book/sections/kvf/KvPage.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/page/KvfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

namespace fs = std::filesystem;
using page_testing::PageFrame;
using varolis::testing::ComparePictures;
using varolis::testing::GrabWindow;
using varolis::testing::SaveForInspection;

const fs::path kReferences = fs::path(VAROLIS_UI_REFERENCE_DIR);

// The right edge of the second column, where its phone numbers end.
constexpr int kSecondColumnEnd = 616;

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

// The residence pages as a new user first sees them: the options' default zoom, the section's
// own, and the window at the smallest size the frame takes.
class ResidencePagesAsOpened : public ResidencePages {
protected:
    void SetUp() override {
        varolis::testing::StoreDefaultZoom(2);
        frame = varolis::testing::StartSampleFrame(document, "KVF", "Residence", wxSize(1024, 768));
        ASSERT_NE(frame, nullptr);
        if (view().GetHistory().Live().pageIndex < 0) Press(KvView::kNextPage);
        ASSERT_EQ(view().GetCurrentPageControl(), view().GetKvfControl());
        ASSERT_NE(Kvf().GetPage(), nullptr);
    }

    // Scrolls to the right end with a click at the end of the horizontal bar, when it shows.
    void ScrollToTheRightEnd() {
        wxScrollBar& bar = *Kvf().GetHorizontalBar();
        if (!bar.IsShown()) return;
        const wxRect place = bar.GetScreenRect();
        ClickAt(wxPoint(place.GetRight() - 2, place.y + place.height / 2));
        mouse.MouseMove(1270, 1020);
        varolis::testing::PumpUntil(
            [&bar] { return bar.GetThumbPosition() + bar.GetThumbSize() >= bar.GetRange(); },
            "the horizontal bar's thumb at its right end");
        PageFrame::Settle();
    }

    // The first window row of the listings inside the view area.
    int ListingsTop() {
        const double f = Page().GetZoom() * 0.01;
        return std::max(Kvf().GetViewArea().top,
                        Page().GetDrawOffset().y + static_cast<int>(kFirstListing * f));
    }

    // The window rows of the listings with ink in the last digits of the second column's phone
    // numbers; -1 when that column's right edge lies outside the view area.
    int RowsInkedAtTheSecondColumnsEnd(const wxImage& window) {
        const double f = Page().GetZoom() * 0.01;
        const int end = Page().GetDrawOffset().x + static_cast<int>(kSecondColumnEnd * f);
        const MFC_Controls::PageBox& area = Kvf().GetViewArea();
        if (end > area.right) return -1;
        int rows = 0;
        for (int y = ListingsTop(); y < area.bottom; ++y) {
            bool ink = false;
            for (int x = end - static_cast<int>(12 * f); x < end; ++x)
                ink = ink || window.GetRed(x, y) < 128;
            rows += ink ? 1 : 0;
        }
        return rows;
    }

    // What a column full of listings inks at its end: every line ends in a phone number whose
    // digits take more than a third of the line's height.
    int RowsOfAFullColumnsEnd() { return (Kvf().GetViewArea().bottom - ListingsTop()) / 3; }
};

TEST_F(ResidencePagesAsOpened, TheRightColumnCanBeReachedAndReadAtEveryZoom) {
    EXPECT_EQ(view().GetHistory().Live().zoom, KvView::kOptimalZoom);
    // The section asks for no zoom: page-description pages open at 115 %.
    EXPECT_DOUBLE_EQ(Kvf().GetZoom(), 1.15);
    const struct {
        int button;
        const char* name;
    } steps[] = {
        {0, "residence-opened"},
        {KvView::kZoomIn, "residence-zoomed-in-right-end"},
        {KvView::kZoomIn, "residence-zoomed-in-twice-right-end"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.button) Press(step.button);
        const MFC_Controls::PageLayout& layout = Kvf().GetLayout();
        EXPECT_EQ(Kvf().GetHorizontalBar()->IsShown(), layout.imageWidth > layout.viewArea.Width())
            << "a bar exactly when the page is wider than the view";
        ScrollToTheRightEnd();
        const wxImage window = GrabWindow(Kvf());
        EXPECT_GE(RowsInkedAtTheSecondColumnsEnd(window), RowsOfAFullColumnsEnd());
        ExpectLikeReference(window, step.name);
    }
}

TEST_F(ResidencePagesAsOpened, TheToolbarZoomsInStepsAndOutToTheWholePage) {
    for (const int shown : {KvView::kZoomIn, KvView::kZoomOut})
        EXPECT_TRUE(view().GetButton(shown)->IsShown()) << shown;
    for (const int hidden :
         {KvView::kFacing, KvView::kFitPage, KvView::kFitWidth, KvView::kOptimal})
        EXPECT_FALSE(view().GetButton(hidden)->IsShown()) << hidden;
    Press(KvView::kZoomIn);
    ASSERT_TRUE(Kvf().GetHorizontalBar()->IsShown());
    // Two steps down from a zoom above the section's own: the second is below the smallest
    // scale, which is the whole page.
    Press(KvView::kZoomOut);
    Press(KvView::kZoomOut);
    EXPECT_EQ(view().GetHistory().Live().zoom, KvView::kFitPageZoom);
    const MFC_Controls::PageLayout& layout = Kvf().GetLayout();
    EXPECT_LE(layout.imageWidth, layout.viewArea.Width());
    EXPECT_LE(layout.imageHeight, layout.viewArea.Height());
    EXPECT_FALSE(Kvf().GetHorizontalBar()->IsShown());
    EXPECT_FALSE(Kvf().GetVerticalBar()->IsShown());
    const wxImage window = GrabWindow(Kvf());
    EXPECT_GE(RowsInkedAtTheSecondColumnsEnd(window), RowsOfAFullColumnsEnd());
}

}  // namespace
