/*
 * Writes generated bitmaps, dialog templates and strings into a scratch folder and makes a
 * resource module over it the program's current one while the skin object lives. The constructor
 * writes the files first, then builds the module and installs it; the destructor takes it out
 * again. The free functions serve the control tests: they compare a picture with a stored
 * reference, grab a window once pending events are handled, and close a frame completely before
 * the next test.
 */
#include "tests/ui/controls/TestSkin.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/UiResources.h"

namespace varolis::testing {

// The five colours differ clearly, so one pixel is enough to tell which bitmap a control has
// drawn.
const wxColour TestSkin::kNormalColour(40, 80, 200);
const wxColour TestSkin::kPressedColour(200, 40, 40);
const wxColour TestSkin::kHoverColour(40, 180, 60);
const wxColour TestSkin::kDisabledColour(150, 150, 150);
const wxColour TestSkin::kFocusColour(230, 210, 40);

namespace {

wxImage Disc(int size, const wxColour& inside, const wxColour& outside) {
    wxImage image = Solid(size, size, outside);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - r;
            const double dy = y + 0.5 - r;
            // Distances are measured from pixel centres, hence the 0.5. With size 40 the radius is
            // 20: pixel (0, 20) gives 19.5 squared + 0.5 squared = 380.5, within 400 and so
            // inside, while the corners stay outside.
            if (dx * dx + dy * dy <= r * r)
                image.SetRGB(x, y, inside.Red(), inside.Green(), inside.Blue());
        }
    }
    return image;
}

// The stripe always sits in column 2, so the width has to be at least 3.
wxImage Striped(int width, int height, const wxColour& base, const wxColour& stripe) {
    wxImage image = Solid(width, height, base);
    for (int y = 0; y < height; ++y)
        image.SetRGB(2, y, stripe.Red(), stripe.Green(), stripe.Blue());
    return image;
}

// The object names are the numeric control ids by which tests find the field and the button, and
// the panel's name matches its template id, 9101.
const char kPaneXrc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="IDD_9101">
    <size>150,120</size>
    <object class="wxTextCtrl" name="1015"><pos>5,5</pos><size>100,24</size></object>
    <object class="wxButton" name="1042"><pos>5,40</pos><size>80,26</size><label>Find</label></object>
  </object>
</resource>
)";

const char kPageXrc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="IDD_9102">
    <size>240,400</size>
    <object class="wxCheckBox" name="1046"><pos>9,20</pos><size>150,20</size><hidden>1</hidden></object>
  </object>
</resource>
)";

}  // namespace

wxImage Solid(int width, int height, const wxColour& colour) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return image;
}

TestSkin::TestSkin() {
    AddBitmap(kNormal, Solid(60, 24, kNormalColour));
    AddBitmap(kPressed, Solid(60, 24, kPressedColour));
    AddBitmap(kHover, Solid(60, 24, kHoverColour));
    AddBitmap(kDisabled, Solid(60, 24, kDisabledColour));
    AddBitmap(kFocus, Solid(60, 24, kFocusColour));
    AddBitmap(kDiscMask, Disc(40, *wxBLACK, *wxWHITE));
    AddBitmap(kDisc, Solid(40, 40, kNormalColour));
    AddBitmap(kClosed, Striped(150, 20, kNormalColour, *wxWHITE));
    AddBitmap(kOpen, Striped(150, 20, kPressedColour, *wxWHITE));
    AddBitmap(kClosedHover, Striped(150, 20, kHoverColour, *wxWHITE));
    AddBitmap(kOpenHover, Striped(150, 20, kFocusColour, *wxWHITE));
    AddBitmap(kTab, Solid(80, 24, kNormalColour));
    AddBitmap(kTabSelected, Solid(80, 24, kFocusColour));
    AddTemplate(kPaneTemplate, kPaneXrc);
    AddTemplate(kPageTemplate, kPageXrc);
    // Comes after all the files are written, so the module is built over a complete folder.
    module_ = std::make_unique<Kv::ResourceModule>(dir_.path());
    UiResources::SetModule(module_.get());
}

// Runs before the members are destroyed, so the program lets go of the module while it still
// exists.
TestSkin::~TestSkin() { UiResources::SetModule(nullptr); }

void TestSkin::AddBitmap(int id, const wxImage& image) const {
    std::filesystem::create_directories(dir_ / "bitmaps");
    const std::filesystem::path file = dir_ / "bitmaps" / (std::to_string(id) + ".png");
    image.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG);
}

void TestSkin::AddString(int id, const std::string& text) {
    // Earlier strings are kept and the whole table is written again, one line per string: id, tab,
    // text.
    strings_ += std::to_string(id) + "\t" + text + "\n";
    dir_.Write("strings.txt", strings_);
    module_ = std::make_unique<Kv::ResourceModule>(dir_.path());
    // The assignment above has destroyed the previous module, so the installed pointer must be
    // replaced before a resource is looked up.
    UiResources::SetModule(module_.get());
}

void TestSkin::AddTemplate(int id, const std::string& xrc) const {
    std::filesystem::create_directories(dir_ / "dialogs");
    // The file name repeats the panel's name inside the template: id 9101 becomes IDD_9101.xrc.
    dir_.Write("dialogs/IDD_" + std::to_string(id) + ".xrc", xrc);
}

void ExpectLikeReference(const wxImage& shown, const std::string& name) {
    const std::string file = std::string(VAROLIS_UI_REFERENCE_DIR) + "/" + name + ".png";
    if (std::getenv("VAROLIS_WRITE_REFERENCES")) {
        shown.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG);
        ADD_FAILURE() << "reference written: " << file;
        return;
    }
    wxImage reference;
    // A failed assertion leaves only this function; the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(reference.LoadFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG)) << file;
    const PictureDifference difference = ComparePictures(shown, reference);
    // All three conditions must hold and both limits are exclusive: a mean of exactly 3.0 fails.
    // On failure the picture is saved and the message says where.
    EXPECT_TRUE(difference.sameSize && difference.meanDifference < 3.0 &&
                difference.differingFraction < 0.02)
        << name << ": mean " << difference.meanDifference << ", differing "
        << difference.differingFraction << "; shown in " << SaveForInspection(shown, name);
}

wxImage Shown(wxWindow& window) {
    // Handles pending paint events first; a grab without it could catch the window before it has
    // drawn.
    Pump();
    return GrabWindow(window);
}

void CloseFrame(wxFrame* frame) {
    frame->Hide();
    frame->Destroy();
    // Destroy only puts a top-level window on a list that is emptied in idle time, so one idle
    // pass is run by hand to delete the frame now.
    wxTheApp->ProcessIdle();
    Pump();
}

}  // namespace varolis::testing
