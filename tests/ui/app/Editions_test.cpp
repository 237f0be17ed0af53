// The program as the other publishers ship it over the sample (build/editions/catalog,
// textbook and search), each started as a user starts it: its own binary in its folder, with
// the resource module and settings file beside it and the web module it opens from there. Each
// settled window shows the web pages: the yellow pages' cover and logo banner as the sample's
// own program shows them, the catalog's popular headings in its Catalog tab, and the textbook's
// Note Manager with its export button.
#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/ScreenPixels.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ScratchDir;

// Where a settled window on the yellow pages' cover shows the cover and the logo banner, as in
// the sample program's reference.
const wxRect kCoverArea(373, 87, 588, 760);
const wxRect kLogoBanner(96, 772, 62, 62);

wxImage Reference(const std::string& name) {
    wxImage picture;
    EXPECT_TRUE(picture.LoadFile(
        wxString::FromUTF8(std::string(VAROLIS_UI_REFERENCE_DIR) + "/" + name + ".png"),
        wxBITMAP_TYPE_PNG))
        << name;
    return picture;
}

bool Alike(const wxImage& shown, const wxRect& area, const wxImage& reference, const wxRect& from) {
    if (!wxRect(shown.GetSize()).Contains(area) || !wxRect(reference.GetSize()).Contains(from))
        return false;
    const auto difference =
        varolis::testing::ComparePictures(shown.GetSubImage(area), reference.GetSubImage(from));
    return difference.meanDifference < 2.0 && difference.differingFraction < 0.005;
}

TEST(Editions, EachEditionStartsFromItsFolderAndShowsItsWebPages) {
    const struct {
        const char* edition;
        const char* section;
        // A part of the window that only this edition shows: where, and its reference picture.
        wxRect own;
        const char* reference;
    } cases[] = {
        {"catalog", "Quick Reference", wxRect(0, 128, 252, 120),
         "edition-catalog-popular-headings"},
        // Above the rotating banner under the export button.
        {"textbook", "Yellow Pages", wxRect(0, 405, 252, 296), "edition-textbook-notes"},
        {"search", "Yellow Pages", wxRect(), nullptr},
    };
    const wxImage sample = Reference("settled-first-window");
    // The pointer waits in the screen's corner, outside the window, whose buttons show hover
    // looks and tooltips under it; a test before may have left it over the toolbar. It goes
    // back afterwards: without a window manager the keyboard of the tests after follows it.
    const wxPoint pointer = wxGetMousePosition();
    const wxSize screen = wxGetDisplaySize();
    wxUIActionSimulator().MouseMove(screen.x - 1, screen.y - 1);
    struct PointerBack {
        wxPoint at;
        ~PointerBack() { wxUIActionSimulator().MouseMove(at); }
    } back{pointer};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        ScratchDir dir;
        const fs::path program = fs::path(VAROLIS_BUILD_DIR) / "editions" / c.edition / "varolis";
        const std::string shot = (dir / "settled.png").string();
        // No catalogue named: the settings file beside the program names the sample.
        const int status =
            varolis::testing::RunProgram({"timeout", "180", program.string(), "-b", "yel", "-s",
                                          c.section, "--settled-quit", "--screenshot=" + shot},
                                         dir / "program.log");
        const std::string log = ScratchDir::Read(dir / "program.log");
        ASSERT_EQ(status, 0) << log;
        EXPECT_EQ(log.find("had not settled"), std::string::npos) << log;
        wxImage shown;
        ASSERT_TRUE(shown.LoadFile(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG));
        const std::string saved =
            varolis::testing::SaveForInspection(shown, std::string("edition-") + c.edition);
        EXPECT_TRUE(Alike(shown, kCoverArea, sample, kCoverArea)) << "the cover; see " << saved;
        EXPECT_TRUE(Alike(shown, kLogoBanner, sample, kLogoBanner)) << "the logo; see " << saved;
        if (!c.reference) continue;
        const wxImage own = Reference(c.reference);
        EXPECT_TRUE(Alike(shown, c.own, own, wxRect(c.own.GetSize())))
            << c.reference << "; see " << saved;
    }
}

// The Tear Pages tab's page of each edition names the tab that edition shows the book's pages
// on.
TEST(Editions, TheTearPagesPageNamesTheEditionsBookTab) {
    const struct {
        const char* folder;
        const char* tab;
    } cases[] = {{"", "View"},
                 {"editions/catalog", "Catalog"},
                 {"editions/textbook", "Textbook"},
                 {"editions/search", "View"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string page =
            ScratchDir::Read(fs::path(VAROLIS_BUILD_DIR) / c.folder / "xtr" / "tearpage.htm");
        EXPECT_NE(page.find(std::string("Show the page on the ") + c.tab + " tab"),
                  std::string::npos)
            << page;
        EXPECT_EQ(page.find('@'), std::string::npos) << page;
    }
}

}  // namespace
