#include "ui/controls/ScreenPicture.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/frame.h>

#include "tests/ui/controls/TestSkin.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"

namespace {

using MFC_Controls::ScreenPicture;
using varolis::testing::PixelAt;

// A window of one colour reaching past the screen's right edge: the rectangle read over it
// and beyond the edge shows the window's colour where the screen shows it, and black past the
// screen; a rectangle off the screen altogether is black.
TEST(ScreenPicture, ShowsTheScreenInTheRectangleAndBlackPastItsEdge) {
    const wxRect screen = wxDisplay(0u).GetGeometry();
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("screen"), wxDefaultPosition,
                              wxDefaultSize, wxBORDER_NONE);
    frame->SetBackgroundColour(wxColour(200, 40, 120));
    frame->SetSize(screen.GetRight() + 1 - 100, 50, 200, 80);
    frame->Show();
    ASSERT_TRUE(varolis::testing::PumpUntil(
        [&] {
            const wxImage now = ScreenPicture::Of(wxRect(screen.GetRight() - 99, 50, 100, 80));
            return now.IsOk() && PixelAt(now, 50, 40) == wxColour(200, 40, 120);
        },
        "the window on the screen"));
    const wxImage read = ScreenPicture::Of(frame->GetScreenRect());
    varolis::testing::CloseFrame(frame);
    ASSERT_EQ(read.GetSize(), wxSize(200, 80));
    for (const wxPoint& inside : {wxPoint(0, 0), wxPoint(99, 79), wxPoint(50, 40)})
        EXPECT_EQ(PixelAt(read, inside.x, inside.y), wxColour(200, 40, 120)) << inside.x;
    for (const wxPoint& past : {wxPoint(100, 0), wxPoint(199, 79), wxPoint(150, 40)})
        EXPECT_EQ(PixelAt(read, past.x, past.y), *wxBLACK) << past.x;
    const wxImage off = ScreenPicture::Of(wxRect(screen.GetRight() + 10, 0, 30, 20));
    ASSERT_EQ(off.GetSize(), wxSize(30, 20));
    EXPECT_EQ(PixelAt(off, 15, 10), *wxBLACK);
}

}  // namespace
