#include "ui/app/SettledWindow.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <wx/timer.h>

#include <chrono>
#include <optional>

#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"

namespace {

using varolis::testing::PixelAt;
using varolis::testing::Pump;
using varolis::testing::PumpUntil;

// A window of one colour at a time, and a watch over it that is told when the window shows
// all its start brings.
class SettledWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, wxS("settling"), wxPoint(0, 0), wxSize(300, 200));
        panel_ = new wxPanel(frame_);
        Paint(*wxWHITE);
        frame_->Show();
        Pump();
    }
    void TearDown() override {
        watch_.reset();
        frame_->Destroy();
        Pump();
    }

    void Paint(const wxColour& colour) {
        panel_->SetBackgroundColour(colour);
        panel_->Refresh();
        Pump();
    }
    void Watch(std::chrono::milliseconds limit) {
        watch_.emplace(*frame_, limit,
                       [this] {
                           ++asked_;
                           // The busy machine's look: work that keeps the window's thread
                           // for its time.
                           const auto until = std::chrono::steady_clock::now() + lookCost_;
                           while (std::chrono::steady_clock::now() < until) {
                           }
                           return shown_;
                       },
                       [this](const wxImage& picture, bool settled) {
                           picture_ = picture;
                           settled_ = settled;
                       });
    }
    // The colour in the middle of the picture handed on.
    wxColour Middle() const {
        return PixelAt(*picture_, picture_->GetWidth() / 2, picture_->GetHeight() / 2);
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    bool shown_ = false;
    int asked_ = 0;
    // How long each of the watch's looks takes beyond reading the screen.
    std::chrono::milliseconds lookCost_{0};
    std::optional<SettledWindow> watch_;
    std::optional<wxImage> picture_;
    bool settled_ = false;
};

// A window whose picture changed and then stood still, for longer than any stillness rule
// would wait, is not taken while it does not yet show all its start brings: the picture
// handed on is the one it shows once it does.
TEST_F(SettledWindowTest, AStillWindowIsTakenOnlyOnceItShowsAllItsStartBrings) {
    Watch(std::chrono::minutes(5));
    ASSERT_TRUE(PumpUntil([this] { return asked_ > 0; }, "the watch's first look"));
    Paint(*wxRED);
    // Twenty-four looks at the still red window, six seconds of them: many more than the few
    // still looks the watch takes once the window shows all.
    const int looked = asked_;
    PumpUntil([&] { return asked_ >= looked + 24 || picture_; }, "the watch's looks",
              std::chrono::minutes(2));
    EXPECT_FALSE(picture_) << "taken while the window did not yet show all its start brings";
    Paint(*wxBLUE);
    shown_ = true;
    ASSERT_TRUE(PumpUntil([this] { return picture_.has_value(); }, "the settled picture"));
    EXPECT_TRUE(settled_);
    ASSERT_EQ(picture_->GetSize(), frame_->GetScreenRect().GetSize());
    EXPECT_EQ(Middle(), *wxBLUE);
}

// Banners that turn every four seconds, on a machine so busy that each look at the window takes
// most of a second: the window stands still between two turns long enough to be taken whole.
TEST_F(SettledWindowTest, AWindowWhoseBannersTurnIsTakenBetweenTurnsOnABusyMachine) {
    Paint(*wxRED);
    wxTimer turns;
    turns.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        panel_->SetBackgroundColour(panel_->GetBackgroundColour() == *wxRED ? *wxBLUE : *wxRED);
        panel_->Refresh();
    });
    turns.Start(4000);
    shown_ = true;
    lookCost_ = std::chrono::milliseconds(600);
    Watch(std::chrono::seconds(40));
    ASSERT_TRUE(PumpUntil([this] { return picture_.has_value(); }, "the settled picture",
                          std::chrono::minutes(2)));
    turns.Stop();
    EXPECT_TRUE(settled_) << "taken at the limit after " << asked_ << " looks";
    EXPECT_TRUE(Middle() == *wxRED || Middle() == *wxBLUE);
}

// A watch whose looks take long (a busy machine) leaves the window time to paint between them:
// a colour changed while it watches shows on the screen.
TEST_F(SettledWindowTest, ASlowWatchLeavesTheWindowTimeToPaint) {
    lookCost_ = std::chrono::milliseconds(600);
    Watch(std::chrono::seconds(40));
    ASSERT_TRUE(PumpUntil([this] { return asked_ > 1; }, "the watch's looks"));
    panel_->SetBackgroundColour(*wxBLUE);
    panel_->Refresh();
    const wxRect middle(frame_->GetScreenRect().GetPosition() + wxPoint(150, 100), wxSize(1, 1));
    const auto blue = [&] { return PixelAt(varolis::testing::GrabScreen(middle), 0, 0) == *wxBLUE; };
    PumpUntil([&] { return picture_ || blue(); }, "the blue window on the screen",
              std::chrono::minutes(2));
    EXPECT_TRUE(blue());
    EXPECT_FALSE(picture_) << "the window painted only once the watch had ended";
}

// A window that never shows all its start brings is taken at the time limit as it stands, and
// the picture says that it had not settled.
TEST_F(SettledWindowTest, AWindowThatNeverSettlesIsTakenAtTheLimitAsItStands) {
    Paint(*wxGREEN);
    Watch(std::chrono::seconds(2));
    ASSERT_TRUE(PumpUntil([this] { return picture_.has_value(); }, "the picture at the limit"));
    EXPECT_FALSE(settled_);
    EXPECT_EQ(Middle(), *wxGREEN);
}

}  // namespace
