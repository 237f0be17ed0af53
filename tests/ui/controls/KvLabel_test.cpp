/*
 * Checks a label's draw flags, link state, painting and text layout. Flag tests read the settings
 * back, while painting tests sample single pixels, either from an off-screen picture made by Drawn
 * or from a grab of the real window. The parent panel is red, so a sampled pixel tells whether the
 * label shows its parent's colour or its own.
 */
#include "ui/controls/skin/KvLabel.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include "tests/ui/testing/ScreenPixels.h"

namespace {

using MFC_Controls::KvLabel;
using varolis::testing::GrabWindow;
using varolis::testing::PixelAt;

// What the label paints, drawn into a picture of its size.
wxImage Drawn(KvLabel& label) {
    wxBitmap picture(label.GetClientSize(), 24);
    {
        // The inner block ends the DC's hold on the bitmap before the bitmap is converted to an
        // image.
        wxMemoryDC dc(picture);
        // No test expects green, so a pixel that the label left unpainted shows up as a mismatch.
        dc.SetBackground(*wxGREEN_BRUSH);
        dc.Clear();
        label.DrawItem(dc);
    }
    return picture.ConvertToImage();
}

class KvLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("label"), wxPoint(0, 0), wxSize(400, 200));
        panel_ = new wxPanel(frame_);
        panel_->SetBackgroundColour(wxColour(200, 0, 0));
        label_ = new KvLabel(panel_, 1096, wxPoint(10, 10), wxSize(120, 60));
        frame_->Show();
        GrabWindow(*frame_);
    }
    void TearDown() override {
        // Destroy puts off the deletion of a top-level window, so pending events are run here
        // before the next test builds its own frame.
        frame_->Destroy();
        wxYield();
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    KvLabel* label_ = nullptr;
};

TEST_F(KvLabelTest, WordWrapAndEllipsisFlagsFollowTheLastSetting) {
    label_->SetWordWrap(true);
    // Setting the flag twice and clearing it once must leave it off, which rules out toggling or
    // counting.
    label_->SetWordWrap(true);
    label_->SetWordWrap(false);
    EXPECT_EQ(label_->GetDrawFlags() & KvLabel::DT_WORDBREAK, 0u);
    label_->SetEllipsis(true);
    // Comparing the whole value, not one bit, also proves that no wrap flag is left over.
    EXPECT_EQ(label_->GetDrawFlags(), KvLabel::DT_WORD_ELLIPSIS);
}

TEST_F(KvLabelTest, AlignmentIsTakenInLowerCaseAndReplacesTheOldOne) {
    label_->SetAlignment("RIGHT");
    EXPECT_EQ(label_->GetAlignment(), "right");
    EXPECT_EQ(label_->GetDrawFlags(), KvLabel::DT_RIGHT);
    label_->SetAlignment("Center");
    EXPECT_EQ(label_->GetDrawFlags(), KvLabel::DT_CENTER);
    label_->SetAlignment("left");
    // Left has no bit of its own; it is the absence of the right and centre bits.
    EXPECT_EQ(label_->GetDrawFlags(), 0u);
}

// The underline and cursor follow from the link setting alone, whereas being clickable also needs
// an address, and none is set here.
TEST_F(KvLabelTest, ALinkWithoutAnAddressShowsTheHandButIsNotClickable) {
    label_->SetLink(true);
    EXPECT_TRUE(label_->IsLink());
    EXPECT_FALSE(label_->IsClickable());
    EXPECT_TRUE(label_->GetCursor().IsOk());
    EXPECT_TRUE(label_->GetFont().GetUnderlined());
}

TEST_F(KvLabelTest, ATransparentLabelShowsItsParentAndAnOpaqueOneItsColour) {
    label_->SetBkColor(wxColour(0, 0, 200));
    label_->SetTransparent(true);
    // The label has no text and (110, 50) is near its lower right corner, so the pixel is pure
    // background. As Drawn starts out green, red here means that the label itself paints the
    // parent's colour.
    EXPECT_EQ(PixelAt(Drawn(*label_), 110, 50), wxColour(200, 0, 0));
    EXPECT_EQ(PixelAt(GrabWindow(*label_), 110, 50), wxColour(200, 0, 0));
    label_->SetTransparent(false);
    EXPECT_EQ(PixelAt(Drawn(*label_), 110, 50), wxColour(0, 0, 200));
}

TEST_F(KvLabelTest, TextIsDrawnInTheTextColourAtItsAlignment) {
    label_->SetTransparent(false);
    label_->SetBkColor(*wxWHITE);
    label_->SetTextColor(*wxBLACK);
    label_->SetFontSize(20);
    label_->SetAlignment("right");
    label_->SetText("III");
    const wxImage shown = Drawn(*label_);
    int darkLeft = 0;
    int darkRight = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 120; ++x) {
            // White has red 255 and black 0, so below 100 counts as text. The conditional yields
            // the counter itself, so the increment goes to the half in which the pixel lies, split
            // at x = 60 of 120.
            if (PixelAt(shown, x, y).Red() < 100) ++(x < 60 ? darkLeft : darkRight);
        }
    }
    EXPECT_EQ(darkLeft, 0);
    EXPECT_GT(darkRight, 20);
}

TEST_F(KvLabelTest, WrappedTextNeedsOneLinePerWrapAndALongWordWidensIt) {
    label_->SetWordWrap(true);
    label_->SetText("alpha beta gamma delta epsilon zeta eta theta");
    wxClientDC dc(label_);
    // The DC needs the label's own font, or the widths and line height measured here would not
    // match the label's layout.
    dc.SetFont(label_->GetFont());
    const auto lines = label_->LayOutLines(dc, 120);
    ASSERT_GT(lines.size(), 1u);
    for (const wxString& line : lines) EXPECT_LE(dc.GetTextExtent(line).GetWidth(), 120);
    // The height is lines times character height, so three lines take three times the height of
    // one.
    EXPECT_EQ(label_->GetTextRect().GetHeight(),
              dc.GetCharHeight() * static_cast<int>(lines.size()));

    // A single word offers no place to break, so it stays on one line and the rectangle grows past
    // the label's 120 pixels.
    label_->SetText("Averyveryverylongwordthatcannotbewrapped");
    EXPECT_GT(label_->GetTextRect().GetWidth(), 120);
    EXPECT_EQ(label_->GetTextRect().GetHeight(), dc.GetCharHeight());
}

}  // namespace
