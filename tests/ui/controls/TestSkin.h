#pragma once
// A resource module for the control tests: solid and masked bitmaps and pane templates under
// known ids in a private override folder, installed for the program's windows while it lives.

#include <wx/colour.h>
#include <wx/image.h>

class wxFrame;
class wxWindow;

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "resources/ResourceModule.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/WindowWaits.h"

namespace varolis::testing {

class TestSkin {
public:
    // Bitmap ids: solid 60 x 24 bitmaps in distinct colours.
    static constexpr int kNormal = 9001;
    static constexpr int kPressed = 9002;
    static constexpr int kHover = 9003;
    static constexpr int kDisabled = 9004;
    static constexpr int kFocus = 9005;
    // A 40 x 40 mask: a black disc on white.
    static constexpr int kDiscMask = 9006;
    static constexpr int kDisc = 9007;
    // Header bitmaps, 150 x 20: closed, open, closed-hover, open-hover.
    static constexpr int kClosed = 9011;
    static constexpr int kOpen = 9012;
    static constexpr int kClosedHover = 9013;
    static constexpr int kOpenHover = 9014;
    // Tab bitmaps 80 x 24: normal and selected.
    static constexpr int kTab = 9021;
    static constexpr int kTabSelected = 9022;
    // A pane template (a query field 1015 and a default button 1042) 150 x 120, and a
    // tab page template with the anchor 1046.
    static constexpr int kPaneTemplate = 9101;
    static constexpr int kPageTemplate = 9102;

    static const wxColour kNormalColour;
    static const wxColour kPressedColour;
    static const wxColour kHoverColour;
    static const wxColour kDisabledColour;
    static const wxColour kFocusColour;

    TestSkin();
    ~TestSkin();
    TestSkin(const TestSkin&) = delete;
    TestSkin& operator=(const TestSkin&) = delete;

    void AddBitmap(int id, const wxImage& image) const;
    void AddTemplate(int id, const std::string& xrc) const;
    // Overrides a string; the module is read again.
    void AddString(int id, const std::string& text);

private:
    ScratchDir dir_;
    std::string strings_;
    std::unique_ptr<Kv::ResourceModule> module_;
};

wxImage Solid(int width, int height, const wxColour& colour);

// Compares a picture with reference/<name>.png beside the test folder at a tolerance; with
// VAROLIS_WRITE_REFERENCES set the reference is written instead (and the test fails, so that
// a person looks at it).
void ExpectLikeReference(const wxImage& shown, const std::string& name);

// The window as it shows on the screen once it has painted what it was asked to.
wxImage Shown(wxWindow& window);

// Destroys the frame now, so that the next test's windows are alone on the screen.
void CloseFrame(wxFrame* frame);

}  // namespace varolis::testing

// Colours in test messages as their components.
inline void PrintTo(const wxColour& colour, std::ostream* out) {
    *out << "rgb(" << int(colour.Red()) << "," << int(colour.Green()) << "," << int(colour.Blue())
         << ")";
}
