/*
 * Drives skinned buttons in a real frame with simulated mouse and keyboard input, then checks
 * their state flags, the pixels they draw and the button events that reach the parent panel. The
 * fixture keeps the received event ids in one list, which the tests read as a log of completed
 * clicks. Input arrives through the event loop, so a test pumps events or waits for a condition
 * before it reads a result. Looks are checked on the button's own picture, by single pixels and by
 * reference images. A test outside the fixture covers how a mask is cut into rectangles.
 */
#include "ui/controls/skin/SkinButtonCtrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "tests/ui/controls/TestSkin.h"
#include "tests/ui/testing/ScreenPixels.h"

namespace {

using MFC_Controls::SkinBitmap;
using MFC_Controls::SkinButtonBase;
using MFC_Controls::SkinButtonCtrl;
using varolis::testing::ExpectLikeReference;
using varolis::testing::PixelAt;
using varolis::testing::Pump;
using varolis::testing::PumpUntil;
using varolis::testing::TestSkin;

class SkinButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("buttons"), wxPoint(0, 0), wxSize(400, 300));
        panel_ = new wxPanel(frame_);
        panel_->SetBackgroundColour(wxColour(255, 240, 200));
        // Button events are command events and travel up to the parent, so one handler here logs
        // the ids of the panel's buttons in the order they were clicked.
        panel_->Bind(wxEVT_BUTTON,
                     [this](wxCommandEvent& event) { clicks_.push_back(event.GetId()); });
        frame_->Show();
        varolis::testing::Shown(*frame_);
    }
    // Runs before the fixture's members are destroyed, so the windows are gone while the skin they
    // draw from still exists.
    void TearDown() override { varolis::testing::CloseFrame(frame_); }

    // The button belongs to the panel and is never deleted by a test. It gets a different bitmap
    // for each state but no mask (the 0), draw mode 1 and a margin of 3.
    SkinButtonCtrl* MakeButton(int id, const wxPoint& pos, SkinButtonBase::Kind kind) {
        auto* button = new SkinButtonCtrl(panel_, id, wxS("OK"), pos, wxSize(60, 24), kind);
        button->SetBitmaps(TestSkin::kNormal, TestSkin::kPressed, TestSkin::kHover,
                           TestSkin::kDisabled, TestSkin::kFocus, 0, 1, true, 3, true);
        Pump();
        return button;
    }
    wxPoint Centre(wxWindow& window) const {
        return window.ClientToScreen(wxPoint(window.GetSize().x / 2, window.GetSize().y / 2));
    }
    // The move is pumped before the click, so the button has already seen the pointer enter when
    // the press arrives.
    void ClickAt(const wxPoint& screen) {
        sim_.MouseMove(screen);
        Pump();
        sim_.MouseClick();
        Pump();
    }
    // A spot of the picture away from the caption and the edges.
    static wxColour Face(SkinButtonBase& button) {
        // Draws anew first, so the pixel belongs to the state at the time of the call and not to
        // an earlier paint.
        button.DrawPicture();
        return PixelAt(button.GetPicture(), 6, 6);
    }

    // Built with the fixture, before SetUp creates a window, because buttons look up their bitmaps
    // by id in the module it installs.
    TestSkin skin_;
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    wxUIActionSimulator sim_;
    std::vector<int> clicks_;
};

TEST_F(SkinButtonTest, EachStateIsDrawnLikeItsReference) {
    SkinButtonCtrl* button = MakeButton(1000, wxPoint(20, 20), SkinButtonBase::kCheckBox);
    SkinButtonCtrl* away = MakeButton(1001, wxPoint(200, 200), SkinButtonBase::kPush);
    // Hover and focus have bitmaps of their own, so the normal face needs the focus on the other
    // button and the pointer off both: 40 pixels below the centre of a button 24 high is outside
    // it.
    away->SetFocus();
    sim_.MouseMove(Centre(*away) + wxPoint(0, 40));
    Pump();
    EXPECT_EQ(Face(*button), TestSkin::kNormalColour);
    ExpectLikeReference(button->GetPicture(), "button-normal");

    sim_.MouseMove(Centre(*button));
    ASSERT_TRUE(PumpUntil([&] { return button->IsHovering(); }));
    EXPECT_EQ(Face(*button), TestSkin::kHoverColour);
    ExpectLikeReference(button->GetPicture(), "button-hover");

    sim_.MouseDown();
    ASSERT_TRUE(PumpUntil([&] { return button->IsPushed(); }));
    EXPECT_EQ(Face(*button), TestSkin::kPressedColour);
    ExpectLikeReference(button->GetPicture(), "button-pressed");
    sim_.MouseUp();
    // The release over the button completes the click and checks the box, which the next step
    // relies on.
    ASSERT_TRUE(PumpUntil([&] { return button->GetCheck(); }));

    sim_.MouseMove(Centre(*away) + wxPoint(0, 40));
    away->SetFocus();
    Pump();
    // With pointer and focus gone, a checked box goes on showing the pressed bitmap.
    EXPECT_EQ(Face(*button), TestSkin::kPressedColour);
    ExpectLikeReference(button->GetPicture(), "button-checked");

    button->Disable();
    Pump();
    // The box is still checked here, so this also shows that disabled wins over checked.
    EXPECT_EQ(Face(*button), TestSkin::kDisabledColour);
    ExpectLikeReference(button->GetPicture(), "button-disabled");
}

TEST_F(SkinButtonTest, OnlyANormalBitmapShowsInEveryStateAndThePressedCaptionMovesByOnePixel) {
    auto* button = new SkinButtonCtrl(panel_, 1000, wxS("I"), wxPoint(20, 20), wxSize(60, 24),
                                      SkinButtonBase::kCheckBox);
    // An id of 0 gives the state no bitmap of its own; the checked and the disabled button must
    // then fall back to the normal one.
    button->SetBitmaps(TestSkin::kNormal, 0, 0, 0, 0, 0, 1, false, 0, true);
    button->SetTextColor(*wxWHITE);
    Pump();
    EXPECT_EQ(Face(*button), TestSkin::kNormalColour);
    const wxImage up = button->GetPicture();
    button->SetCheck(true);
    EXPECT_EQ(Face(*button), TestSkin::kNormalColour);
    const wxImage down = button->GetPicture();
    button->Disable();
    EXPECT_EQ(Face(*button), TestSkin::kNormalColour);
    // The caption's white pixels, shifted one right and one down, are where they were.
    int white = 0;
    // Both loops stop one short of the edge, so the shifted pixel is still inside: in a 60 x 24
    // picture the last pair compared is (58, 22) with (59, 23).
    for (int y = 0; y + 1 < up.GetHeight(); ++y) {
        for (int x = 0; x + 1 < up.GetWidth(); ++x) {
            if (PixelAt(up, x, y) != *wxWHITE) continue;
            ++white;
            EXPECT_EQ(PixelAt(down, x + 1, y + 1), *wxWHITE) << x << "," << y;
        }
    }
    // Without this the loop would pass on a picture with no caption at all.
    EXPECT_GT(white, 5);
}

TEST_F(SkinButtonTest, RadioButtonsOfOneGroupCheckOneAtATime) {
    std::vector<SkinButtonCtrl*> radios;
    for (int i = 0; i < 3; ++i) {
        radios.push_back(MakeButton(1010 + i, wxPoint(20, 20 + 30 * i), SkinButtonBase::kRadio));
    }
    // The start flag separates the groups: 1010 to 1012 form one, and 1020, with a flag of its
    // own, begins another whose check must survive the clicks below.
    radios[0]->SetGroupStart(true);
    SkinButtonCtrl* otherGroup = MakeButton(1020, wxPoint(200, 20), SkinButtonBase::kRadio);
    otherGroup->SetGroupStart(true);
    otherGroup->SetCheck(true);

    ClickAt(Centre(*radios[1]));
    ASSERT_TRUE(PumpUntil([&] { return radios[1]->GetCheck(); }));
    radios[0]->SetCheck(true);
    Pump();
    EXPECT_TRUE(radios[0]->GetCheck());
    EXPECT_FALSE(radios[1]->GetCheck());
    ClickAt(Centre(*radios[2]));
    ASSERT_TRUE(PumpUntil([&] { return radios[2]->GetCheck(); }));
    Pump();
    EXPECT_FALSE(radios[0]->GetCheck());
    EXPECT_FALSE(radios[1]->GetCheck());
    EXPECT_TRUE(otherGroup->GetCheck());
    // Checking radios[0] from code cleared its neighbour but is missing from the log: only the two
    // real clicks, 1011 and 1012, send an event.
    EXPECT_EQ(clicks_, (std::vector<int>{1011, 1012}));
}

TEST_F(SkinButtonTest, ACheckBoxTogglesOnClickAndAReleaseOutsideChangesNothing) {
    SkinButtonCtrl* box = MakeButton(1000, wxPoint(20, 20), SkinButtonBase::kCheckBox);
    ClickAt(Centre(*box));
    ASSERT_TRUE(PumpUntil([&] { return box->GetCheck(); }));
    ClickAt(Centre(*box));
    ASSERT_TRUE(PumpUntil([&] { return !box->GetCheck(); }));

    sim_.MouseMove(Centre(*box));
    Pump();
    sim_.MouseDown();
    // Two flags are followed from here: IsPressed holds from mouse down to mouse up, while
    // IsPushed also needs the pointer over the button, so it drops and returns as the pointer
    // leaves and comes back.
    ASSERT_TRUE(PumpUntil([&] { return box->IsPressed(); }));
    sim_.MouseMove(Centre(*box) + wxPoint(0, 100));
    ASSERT_TRUE(PumpUntil([&] { return !box->IsPushed(); }));
    sim_.MouseMove(Centre(*box));
    ASSERT_TRUE(PumpUntil([&] { return box->IsPushed(); }));
    sim_.MouseMove(Centre(*box) + wxPoint(0, 100));
    ASSERT_TRUE(PumpUntil([&] { return !box->IsPushed(); }));
    sim_.MouseUp();
    ASSERT_TRUE(PumpUntil([&] { return !box->IsPressed(); }));
    EXPECT_FALSE(box->GetCheck());
    // The two entries are from the full clicks at the start; the press released outside added
    // none.
    EXPECT_EQ(clicks_.size(), 2u);
}

// The program may give the focus to another window while the user holds the button down (a
// page drawn late takes it): the release still clicks, as the user pressed it.
TEST_F(SkinButtonTest, AFocusMovedWhileTheMouseHoldsThePressKeepsTheClick) {
    SkinButtonCtrl* button = MakeButton(1000, wxPoint(20, 20), SkinButtonBase::kPush);
    SkinButtonCtrl* other = MakeButton(1001, wxPoint(200, 200), SkinButtonBase::kPush);
    sim_.MouseMove(Centre(*button));
    Pump();
    sim_.MouseDown();
    ASSERT_TRUE(PumpUntil([&] { return button->IsPressed(); }));
    other->SetFocus();
    // The focus must really have moved before the release, or the test would not reach the case it
    // is about.
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == other; }));
    EXPECT_TRUE(button->IsPushed());
    sim_.MouseUp();
    ASSERT_TRUE(PumpUntil([&] { return !button->IsPressed(); }));
    EXPECT_EQ(clicks_, std::vector<int>{1000});
}

TEST_F(SkinButtonTest, ADoubleClickIsTwoPresses) {
    SkinButtonCtrl* button = MakeButton(1000, wxPoint(20, 20), SkinButtonBase::kPush);
    sim_.MouseMove(Centre(*button));
    Pump();
    // The toolkit reports the second press of a double click as a different event, so a button
    // that handled plain presses only would log one click.
    sim_.MouseDblClick();
    ASSERT_TRUE(PumpUntil([&] { return clicks_.size() == 2; }));
    EXPECT_FALSE(button->GetCheck());
}

TEST_F(SkinButtonTest, SpaceOnAFocusedCheckBoxTogglesIt) {
    SkinButtonCtrl* box = MakeButton(1000, wxPoint(20, 20), SkinButtonBase::kCheckBox);
    box->SetFocus();
    // Lets the focus change take effect, since the simulated key goes to whichever window has the
    // focus.
    Pump();
    sim_.Char(WXK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return box->GetCheck(); }));
    EXPECT_EQ(clicks_, std::vector<int>{1000});
}

TEST_F(SkinButtonTest, DrawModeAndMarginAreClamped) {
    struct Case {
        int mode;
        int margin;
        MFC_Controls::DrawMode storedMode;
        int storedMargin;
    };
    // Modes outside the range go to its nearest end (7 to tiled, -1 to plain) and a negative
    // margin becomes 0; values within range are kept, as with 4 and mode 1.
    const Case cases[] = {{7, -3, MFC_Controls::DrawMode::kTiled, 0},
                          {-1, 4, MFC_Controls::DrawMode::kPlain, 4},
                          {1, 0, MFC_Controls::DrawMode::kStretched, 0}};
    SkinButtonCtrl* button = MakeButton(1000, wxPoint(20, 20), SkinButtonBase::kPush);
    for (const Case& c : cases) {
        button->SetBitmaps(TestSkin::kNormal, 0, 0, 0, 0, 0, c.mode, false, c.margin, false);
        EXPECT_EQ(button->GetDrawMode(), c.storedMode) << c.mode;
        EXPECT_EQ(button->GetMargin(), c.storedMargin) << c.margin;
        EXPECT_EQ(button->GetSize(), wxSize(60, 24));
    }
}

TEST(MaskRuns, RunsEndAtTheFirstWhitePixelOrAtTheWidth) {
    struct Case {
        const char* rows;  // '#' opaque, '.' white; rows top to bottom, 4 pixels each
        std::vector<wxRect> runs;
    };
    // The order of the runs counts, since whole vectors are compared: left to right within a row,
    // but the bottom row first, so two equal rows "##.." give y = 1 before y = 0.
    const Case cases[] = {
        {"###.", {wxRect(0, 0, 3, 1)}},
        {"...#", {wxRect(3, 0, 1, 1)}},
        {"#.##", {wxRect(0, 0, 1, 1), wxRect(2, 0, 2, 1)}},
        {"##..##..", {wxRect(0, 1, 2, 1), wxRect(0, 0, 2, 1)}},
    };
    for (const Case& c : cases) {
        const std::string rows = c.rows;
        const int height = static_cast<int>(rows.size()) / 4;
        wxImage image(4, height);
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            // Black marks the part that belongs to the shape, white the part left out.
            const unsigned char v = rows[i] == '#' ? 0 : 255;
            image.SetRGB(i % 4, i / 4, v, v, v);
        }
        EXPECT_EQ(MFC_Controls::MaskRuns(SkinBitmap(wxBitmap(image))), c.runs) << c.rows;
    }
}

TEST_F(SkinButtonTest, AMaskedButtonShowsItsParentOutsideTheShapeAndAnswersOnlyInsideIt) {
    auto* button = new SkinButtonCtrl(panel_, 1030, wxString(), wxPoint(20, 20), wxSize(10, 10));
    button->SetBitmaps(TestSkin::kDisc, 0, 0, 0, 0, TestSkin::kDiscMask, 0, false, 0, false);
    Pump();
    // Created at 10 x 10, the button has taken the 40 x 40 size of its bitmap.
    EXPECT_EQ(button->GetSize(), wxSize(40, 40));
    button->DrawPicture();
    const wxImage picture = button->GetPicture();
    EXPECT_EQ(PixelAt(picture, 20, 20), TestSkin::kNormalColour);
    // The mask's disc has radius 20. Pixel (1, 1) lies 18.5 from the centre on both axes, and 2 x
    // 18.5 squared is 684.5, more than 400, so it is outside and shows the panel.
    EXPECT_EQ(PixelAt(picture, 1, 1), panel_->GetBackgroundColour());
    ExpectLikeReference(picture, "button-masked");

    // Inside the button's rectangle but outside the disc, so the click must not count.
    ClickAt(button->ClientToScreen(wxPoint(2, 2)));
    Pump();
    EXPECT_TRUE(clicks_.empty());
    ClickAt(button->ClientToScreen(wxPoint(20, 20)));
    ASSERT_TRUE(PumpUntil([&] { return clicks_.size() == 1; }));
}

}  // namespace
