#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "tests/testing/Process.h"
#include "tests/testing/ScopedVariable.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/ScreenPixels.h"

namespace {

// Where the settled first window of the yellow pages shows the cover (the page area's
// picture), the top banner of the strip under the panes and the logo under it.
const wxRect kCoverArea(373, 87, 588, 760);
const wxRect kTopBanner(10, 704, 233, 60);
const wxRect kLogoBanner(96, 772, 62, 62);

using varolis::testing::ScratchDir;

// Runs the program on the sample catalogue until its first paint and answers its screenshot.
wxImage FirstWindow(const ScratchDir& dir, const std::vector<std::string>& extra = {}) {
    const std::string shot = (dir / "first-window.png").string();
    // A book and section asked for on the command line: the welcome dialog of a first start
    // is not wanted then. The white pages start on their cover, which the page control draws,
    // so the first paint shows it whole.
    std::vector<std::string> argv = {VAROLIS_PROGRAM,
                                     "-d",
                                     VAROLIS_SAMPLE_DIR,
                                     "-b",
                                     "WHP",
                                     "-s",
                                     "Residential",
                                     "--first-paint-quit",
                                     "--screenshot=" + shot,
                                     "--timings=" + (dir / "t.txt").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    const int status = varolis::testing::RunProgram(argv, dir / "program.log");
    EXPECT_EQ(status, 0) << ScratchDir::Read(dir / "program.log");
    wxImage image;
    EXPECT_TRUE(image.LoadFile(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG));
    return image;
}

// The banners start moving after the program's first paint, so the window is compared whole.
void ExpectLikeReference(const wxImage& shown, const std::string& name) {
    wxImage reference;
    ASSERT_TRUE(reference.LoadFile(
        wxString::FromUTF8(std::string(VAROLIS_UI_REFERENCE_DIR) + "/first-window.png"),
        wxBITMAP_TYPE_PNG));
    // The text band on its own, so that a missing or moved line cannot hide in the whole.
    const wxRect band(300, 370, 500, 90);
    if (shown.GetSize() == reference.GetSize()) {
        const auto text =
            varolis::testing::ComparePictures(shown.GetSubImage(band), reference.GetSubImage(band));
        EXPECT_LT(text.differingFraction, 0.01) << "the text band differs";
    }
    const auto difference = varolis::testing::ComparePictures(shown, reference);
    const bool alike = difference.sameSize && difference.meanDifference < 2.0 &&
                       difference.differingFraction < 0.005;
    EXPECT_TRUE(alike) << "mean " << difference.meanDifference << ", differing "
                       << difference.differingFraction << "; the window is in "
                       << varolis::testing::SaveForInspection(shown, name);
}

TEST(Startup, TheFirstWindowShowsTheSampleCatalogueLikeTheReference) {
    ScratchDir dir;
    const wxImage shown = FirstWindow(dir);
    ASSERT_TRUE(shown.IsOk());
    EXPECT_EQ(shown.GetSize(), wxSize(1088, 870));
    ExpectLikeReference(shown, "startup-first-window");
    const std::string timings = ScratchDir::Read(dir / "t.txt");
    for (const char* milestone : {"toolkit_ready_us ", "document_open_us ", "first_paint_us "}) {
        EXPECT_NE(timings.find(milestone), std::string::npos) << timings;
    }
}

TEST(Startup, AStartUnderAGermanLocaleShowsTheSameWindow) {
    ScratchDir dir;
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const wxImage shown = FirstWindow(dir);
    unsetenv("LC_ALL");
    ASSERT_TRUE(shown.IsOk());
    ExpectLikeReference(shown, "startup-german-first-window");
}

// The start that scripts/run.sh makes without a display: the window saved once it has settled
// shows the yellow pages' cover, their front page filling the page area's height, the top
// banner and the logo under the panes, each as the reference settled window shows it. The
// banners' web pages draw seconds after the cover, so a picture taken early misses them.
// The picture is kept for inspection under name.
void ExpectSettledFirstWindowLikeTheReferences(const std::string& name) {
    ScratchDir dir;
    const std::string shot = (dir / "settled.png").string();
    const int status = varolis::testing::RunProgram(
        {"timeout", "180", VAROLIS_PROGRAM, "-d", VAROLIS_SAMPLE_DIR, "-b", "yel", "-s",
         "Yellow Pages", "--settled-quit", "--screenshot=" + shot},
        dir / "program.log");
    const std::string log = ScratchDir::Read(dir / "program.log");
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(log.find("had not settled"), std::string::npos) << log;
    wxImage shown;
    ASSERT_TRUE(shown.LoadFile(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG));
    const std::string saved = varolis::testing::SaveForInspection(shown, name);
    // The top banner is drawn at random from the section's banners: the references show each.
    std::vector<wxImage> references;
    for (const char* name : {"settled-first-window", "settled-first-window-crossing"}) {
        references.emplace_back();
        ASSERT_TRUE(references.back().LoadFile(
            wxString::FromUTF8(std::string(VAROLIS_UI_REFERENCE_DIR) + "/" + name + ".png"),
            wxBITMAP_TYPE_PNG));
        ASSERT_EQ(shown.GetSize(), references.back().GetSize()) << saved;
    }
    std::ostringstream told;
    const auto alike = [&](const wxRect& area, const wxImage& reference) {
        const auto difference = varolis::testing::ComparePictures(shown.GetSubImage(area),
                                                                  reference.GetSubImage(area));
        told << " (mean " << difference.meanDifference << ", differing "
             << difference.differingFraction << ")";
        return difference.meanDifference < 2.0 && difference.differingFraction < 0.005;
    };
    EXPECT_TRUE(alike(kCoverArea, references.front())) << "the cover differs; see " << saved;
    EXPECT_TRUE(alike(kLogoBanner, references.front())) << "the logo differs; see " << saved;
    told.str("");
    EXPECT_TRUE(std::any_of(references.begin(), references.end(),
                            [&](const wxImage& reference) { return alike(kTopBanner, reference); }))
        << "the top banner is none of the section's banners" << told.str() << "; see " << saved;
}

// The window tests run WebKit without its accelerated compositing (see tests/ui/CMakeLists.txt).
TEST(Startup, TheSettledFirstWindowShowsTheCoverAndTheBanners) {
    ExpectSettledFirstWindowLikeTheReferences("settled-first-window");
}

// A user's start composites the web pages as WebKit chooses, with the toolkit's OpenGL probe
// off: the web pages show the same.
TEST(Startup, TheSettledFirstWindowShowsTheWebPagesWithWebKitsCompositing) {
    const varolis::testing::ScopedVariable compositing("WEBKIT_DISABLE_COMPOSITING_MODE",
                                                       std::nullopt);
    const varolis::testing::ScopedVariable gl("GDK_GL", std::nullopt);
    ExpectSettledFirstWindowLikeTheReferences("settled-first-window-composited");
}

}  // namespace
