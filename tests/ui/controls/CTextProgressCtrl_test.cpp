/*
 * Drives a progress control through its setters and checks the text, positions and pixels that
 * come back. Each test starts with a fresh frame holding a horizontal and a vertical bar in the
 * same two colours, so a pixel can be compared exactly with the filled or the empty colour. The
 * expected edges follow from the bar's length times position over range.
 */
#include "ui/controls/skin/CTextProgressCtrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <cstring>

#include "tests/ui/controls/TestSkin.h"
#include "tests/ui/testing/ScreenPixels.h"

namespace {

using MFC_Controls::CTextProgressCtrl;
using varolis::testing::ExpectLikeReference;
using varolis::testing::PixelAt;
using varolis::testing::Shown;

const wxColour kBar(243, 233, 60);
const wxColour kBack(100, 145, 204);

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("progress"), wxPoint(0, 0), wxSize(400, 200));
        panel_ = new wxPanel(frame_);
        bar_ = new CTextProgressCtrl(panel_, 1001, wxPoint(10, 10), wxSize(200, 24));
        // The last argument makes this bar vertical; its range of 100 over 100 pixels gives one
        // row per position.
        vertical_ = new CTextProgressCtrl(panel_, 1002, wxPoint(250, 10), wxSize(20, 100), true);
        for (CTextProgressCtrl* bar : {bar_, vertical_}) {
            bar->SetBarColor(kBar);
            bar->SetBgColor(kBack);
        }
        frame_->Show();
        varolis::testing::Shown(*frame_);
    }
    void TearDown() override { varolis::testing::CloseFrame(frame_); }
    // Colours found in the text band of a part of the bar.
    static int Count(const wxImage& image, const wxRect& part, const wxColour& colour) {
        int count = 0;
        // GetBottom and GetRight name the last row and column inside the rectangle, so a 200 by 24
        // part scans 199 by 23 pixels.
        for (int y = part.y; y < part.GetBottom(); ++y) {
            for (int x = part.x; x < part.GetRight(); ++x) count += PixelAt(image, x, y) == colour;
        }
        return count;
    }

    // The frame is the parent of the panel and the panel of both bars, so closing the frame
    // destroys them all.
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    CTextProgressCtrl* bar_ = nullptr;
    CTextProgressCtrl* vertical_ = nullptr;
};

TEST_F(ProgressTest, AtTheTopOfTheRangeTheWholeBarIsFilledAndTheTextIsInTheBackgroundColour) {
    bar_->SetPos(100);
    EXPECT_EQ(bar_->GetShownText(), wxS("100%"));
    const wxImage shown = Shown(*bar_);
    // More than 3600 pixels must match one of the two colours exactly; the rest may be blended
    // shades.
    EXPECT_EQ(
        Count(shown, wxRect(0, 0, 200, 24), kBar) + Count(shown, wxRect(0, 0, 200, 24), kBack) >
            200 * 24 * 3 / 4,
        true);
    EXPECT_EQ(PixelAt(shown, 199, 0), kBar);
    // With the bar full, background colour in the middle can come only from the text.
    EXPECT_GT(Count(shown, wxRect(60, 0, 80, 24), kBack), 10);
    ExpectLikeReference(shown, "progress-100");
}

TEST_F(ProgressTest, HalfWayTheTextIsSplitBetweenTheTwoColours) {
    bar_->SetPos(50);
    EXPECT_EQ(bar_->GetShownText(), wxS("50%"));
    const wxImage shown = Shown(*bar_);
    // Position 50 of 100 over 200 pixels fills columns 0 to 99, so these two pixels lie on either
    // side of the edge.
    EXPECT_EQ(PixelAt(shown, 99, 1), kBar);
    EXPECT_EQ(PixelAt(shown, 100, 1), kBack);
    // Text pixels: background-coloured over the filled half, bar-coloured over the empty one.
    EXPECT_GT(Count(shown, wxRect(80, 0, 20, 24), kBack), 5);
    EXPECT_GT(Count(shown, wxRect(100, 0, 25, 24), kBar), 5);
    ExpectLikeReference(shown, "progress-50");
}

TEST_F(ProgressTest, AWindowTextReplacesThePercentageAndTheSameTextDoesNotRepaint) {
    bar_->SetLabel(wxS("Downloading"));
    EXPECT_EQ(bar_->GetShownText(), wxS("Downloading"));
    // Grabbing first lets the paint owed to the new label happen before the count is read.
    varolis::testing::GrabWindow(*bar_);
    const int paints = bar_->GetPaintCount();
    bar_->SetLabel(wxS("Downloading"));
    // The other bar's paint comes in a frame that would draw this bar too, were it invalid.
    varolis::testing::GrabWindow(*vertical_);
    EXPECT_EQ(bar_->GetPaintCount(), paints);
    bar_->SetShowText(false);
    EXPECT_EQ(bar_->GetShownText(), wxString());
}

TEST_F(ProgressTest, AVerticalBarFillsFromTheBottomAndShowsNoText) {
    vertical_->SetPos(25);
    EXPECT_EQ(vertical_->GetShownText(), wxString());
    const wxImage shown = Shown(*vertical_);
    // Position 25 fills the lowest 25 rows, 75 to 99; rows 76 and 74 lie on either side of the
    // edge.
    EXPECT_EQ(PixelAt(shown, 10, 99), kBar);
    EXPECT_EQ(PixelAt(shown, 10, 76), kBar);
    EXPECT_EQ(PixelAt(shown, 10, 74), kBack);
    EXPECT_EQ(PixelAt(shown, 10, 0), kBack);
}

TEST_F(ProgressTest, PositionsStepsAndDeltas) {
    // SetPos, DeltaPos, SetStep and StepIt return the value before the change: DeltaPos(-15) gives
    // 40 and leaves 25.
    EXPECT_EQ(bar_->SetPos(40), 0);
    EXPECT_EQ(bar_->DeltaPos(-15), 40);
    EXPECT_EQ(bar_->GetPos(), 25);
    EXPECT_EQ(bar_->SetStep(10), 1);
    EXPECT_EQ(bar_->StepIt(), 25);
    EXPECT_EQ(bar_->GetPos(), 35);
    int low = -1;
    int high = -1;
    EXPECT_EQ(bar_->GetRange(true, &low, &high), 0);
    EXPECT_EQ(bar_->GetRange(false), 100);
    EXPECT_EQ(high, 100);
    bar_->SetPosAndPaint(70);
    EXPECT_EQ(bar_->GetPos(), 70);
    // 70 of 100 over 200 pixels fills columns 0 to 139.
    EXPECT_EQ(PixelAt(bar_->GetPicture(), 139, 1), kBar);
    EXPECT_EQ(PixelAt(bar_->GetPicture(), 141, 1), kBack);
}

TEST_F(ProgressTest, TheWindowTextIsCutToTheBufferAndAlwaysTerminated) {
    bar_->SetLabel(wxS("Searching"));
    struct Case {
        std::size_t size;
        const char* expected;
        std::size_t copied;
    };
    const Case cases[] = {{0, "#", 0},        {1, "", 0},           {4, "Sea", 3},
                          {9, "Searchin", 8}, {10, "Searching", 9}, {64, "Searching", 9}};
    for (const Case& c : cases) {
        char buffer[64];
        // Preset to "#", the buffer shows whether anything was written: size 0 must leave it, size
        // 1 must empty it. The returned count leaves out the terminator, so size 4 gives "Sea" and
        // 3.
        std::memset(buffer, '#', sizeof buffer);
        buffer[1] = '\0';
        EXPECT_EQ(bar_->GetWindowText(buffer, c.size), c.copied) << c.size;
        EXPECT_STREQ(buffer, c.expected) << c.size;
    }
}

}  // namespace
