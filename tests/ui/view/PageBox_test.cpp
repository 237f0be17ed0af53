// The page box between the page buttons shows the label of the page turned to whole, for the
// longest labels of the sample's sections: the label typed into the box (or "9999" for the
// last page), Enter, and the box's picture shows the label clear of the box's edges, as the
// reference pictures beside this test show it (looked at by a person).
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <string>

#include "book/sections/Document.h"
#include "tests/ui/app/SampleFrame.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "tests/ui/testing/WindowWaits.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/view/KvView.h"

namespace varolis::testing {
namespace {

struct InkColumns {
    int first = -1;  // the first column with ink
    int last = -1;   // the last column with ink
};

// The first and last columns of the picture that hold dark ink.
InkColumns InkOf(const wxImage& picture) {
    InkColumns ink;
    for (int x = 0; x < picture.GetWidth(); ++x) {
        bool dark = false;
        for (int y = 0; y < picture.GetHeight() && !dark; ++y) {
            dark = picture.GetRed(x, y) + picture.GetGreen(x, y) + picture.GetBlue(x, y) < 3 * 110;
        }
        if (!dark) continue;
        if (ink.first < 0) ink.first = x;
        ink.last = x;
    }
    return ink;
}

class PageBox : public SampleFrameTest {
protected:
    std::string Box() { return view().GetPageBox()->GetValue().utf8_string(); }

    // Types the text into the page box as a person does and presses Enter.
    void TypeIntoBox(const std::string& text) {
        Click(*view().GetPageBox());
        mouse.Text(text.c_str());
        mouse.Char(WXK_RETURN);
        page_testing::PageFrame::Settle();
    }
};

TEST_F(PageBox, ShowsTheLongestLabelsOfTheSectionsWhole) {
    const struct {
        const char* book;
        const char* section;
        const char* typed;
        const char* shown;  // null: the section's last label
    } cases[] = {
        {"yel", "Yellow Pages", "Y-14", "Y-14"},
        {"yel", "Yellow Pages", "iii", "iii"},
        {"KVF", "Residence", "9999", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " on " + c.typed);
        if (frame) TearDown();
        frame = ShowSampleFrame(document, c.book, c.section, wxSize(1024, 768));
        ASSERT_NE(frame, nullptr);
        Kv::Document& pages = *view().GetSectionDocument();
        std::string label = c.shown ? c.shown : "";
        if (!c.shown) ASSERT_TRUE(pages.GetPageLabel(pages.GetPageCount() - 1, label));
        TypeIntoBox(c.typed);
        ASSERT_TRUE(PumpUntil([&] { return Box() == label; }, "the page turned to"));
        // The mouse leaves the box, so no hover changes its look, and the focus goes to the page,
        // so no blinking text caret does.
        mouse.MouseMove(1900, 1150);
        view().GetCurrentPageControl()->SetFocus();
        // The box is the toolkit's own entry: its picture is taken once every window has had a
        // frame.
        Pump();
        const wxImage box = GrabScreen(view().GetPageBox()->GetScreenRect());
        const std::string name = "page-box-" + label;
        const std::string shown = SaveForInspection(box, name);
        const InkColumns ink = InkOf(box);
        EXPECT_GT(ink.first, 0) << "the label touches the box's left edge: " << shown;
        EXPECT_LT(ink.last, box.GetWidth() - 1)
            << "the label touches the box's right edge: " << shown;
        const std::string reference = std::string(VAROLIS_UI_REFERENCE_DIR) + "/" + name + ".png";
        wxImage expected;
        if (!expected.LoadFile(wxString::FromUTF8(reference), wxBITMAP_TYPE_PNG)) {
            ADD_FAILURE() << "no reference; the box is in " << shown;
            continue;
        }
        ASSERT_EQ(box.GetSize(), expected.GetSize()) << shown;
        // The toolkit draws the entry's frame by its focus and hover state: the text inside it
        // is compared.
        const wxRect inside = wxRect(box.GetSize()).Deflate(3);
        const PictureDifference difference =
            ComparePictures(box.GetSubImage(inside), expected.GetSubImage(inside));
        EXPECT_LT(difference.meanDifference, 4.0) << shown;
    }
}

}  // namespace
}  // namespace varolis::testing
