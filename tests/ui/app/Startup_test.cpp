#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdlib>
#include <filesystem>

#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/ScreenPixels.h"

namespace {

// Where the settled first window of the yellow pages shows the cover's yellow field above its
// foot line, the inside of its red disc, and the logo the banner strip shows under the panes
// once the banners are in; measured on its picture.
const wxRect kCoverArea(380, 650, 560, 120);
const wxRect kCoverDisc(700, 560, 30, 30);
const wxRect kBannerLogo(96, 771, 60, 60);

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

// The share of the rectangle's pixels within 24 of the colour on every channel.
double ShareOf(const wxImage& image, const wxRect& rect, const wxColour& colour) {
    int near = 0;
    for (int y = rect.GetTop(); y <= rect.GetBottom(); ++y) {
        for (int x = rect.GetLeft(); x <= rect.GetRight(); ++x) {
            near += std::abs(image.GetRed(x, y) - colour.Red()) < 24 &&
                    std::abs(image.GetGreen(x, y) - colour.Green()) < 24 &&
                    std::abs(image.GetBlue(x, y) - colour.Blue()) < 24;
        }
    }
    return static_cast<double>(near) / (rect.GetWidth() * rect.GetHeight());
}

// The start that scripts/run.sh makes without a display: the window saved once it has settled
// shows the yellow pages' cover, their front page, filling the page area's height, and the
// banner strip under the panes.
TEST(Startup, TheSettledFirstWindowShowsTheCoverAndTheBanner) {
    ScratchDir dir;
    const std::string shot = (dir / "settled.png").string();
    const int status = varolis::testing::RunProgram(
        {"timeout", "180", VAROLIS_PROGRAM, "-d", VAROLIS_SAMPLE_DIR, "-b", "yel", "-s",
         "Yellow Pages", "--settled-quit", "--screenshot=" + shot},
        dir / "program.log");
    ASSERT_EQ(status, 0) << ScratchDir::Read(dir / "program.log");
    wxImage shown;
    ASSERT_TRUE(shown.LoadFile(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG));
    const std::string saved = varolis::testing::SaveForInspection(shown, "settled-first-window");
    ASSERT_EQ(shown.GetSize(), wxSize(1088, 870)) << saved;
    // The cover: yellow above and below the dark title band, the red disc right of the middle.
    EXPECT_GT(ShareOf(shown, kCoverArea, wxColour(255, 217, 26)), 0.6) << saved;
    EXPECT_GT(ShareOf(shown, kCoverDisc, wxColour(217, 51, 26)), 0.8) << saved;
    // The banners are in: the strip's logo, a yellow ring on navy, stands under the panes.
    EXPECT_GT(ShareOf(shown, kBannerLogo, wxColour(243, 233, 60)), 0.2) << saved;
}

}  // namespace
