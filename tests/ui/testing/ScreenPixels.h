#pragma once
// What a window shows: its picture read back from the screen, and comparisons of pictures.

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <string>

class wxWindow;

namespace varolis::testing {

// The screen's pixels in the rectangle, read from the display now (ScreenPicture).
wxImage GrabScreen(const wxRect& rect);
// The window's picture as it is on the screen once it has painted again; the running test
// fails when no paint came.
wxImage GrabWindow(wxWindow& window);
wxColour PixelAt(const wxImage& image, int x, int y);
// The screen rectangle of the largest top-level window the process shows (by the window's
// _NET_WM_PID); empty when it shows none.
wxRect ShownWindowOf(long pid);

struct PictureDifference {
    bool sameSize = false;
    double meanDifference = 0;     // mean absolute difference per channel, 0..255
    double differingFraction = 0;  // share of pixels with a channel differing by more than 48
};
PictureDifference ComparePictures(const wxImage& actual, const wxImage& expected);

// Writes the picture beside the test's output for a person to look at; its path.
std::string SaveForInspection(const wxImage& image, const std::string& name);

}  // namespace varolis::testing
