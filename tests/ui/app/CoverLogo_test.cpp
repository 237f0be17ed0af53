// The white pages' logo beside the toolbar shows their PDF cover fitted into it, drawn at the
// logo's size as pdftoppm draws the page at that size. The program draws that picture in memory:
// a start whose temporary folder cannot be made shows the cover on the logo as well.
#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScopedVariable.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/ScreenPixels.h"
#include "ui/controls/UiResources.h"

namespace varolis::testing {
namespace {

constexpr int kLogoSkinPicture = 159;
// The white pages' cover page in points (US Letter).
constexpr double kWhiteCoverWidth = 612;
constexpr double kWhiteCoverHeight = 792;

const std::string kWhiteCover = std::string(VAROLIS_SAMPLE_DIR) + "/books/WHP26/banners/cover.pdf";

// The white pages' first window as the program saves it at its first paint, started with the
// temporary folder given (the environment's own when none is).
wxImage WhitePagesFirstWindow(const ScratchDir& dir,
                              const std::optional<std::string>& temporaryFolder) {
    std::optional<ScopedVariable> tmpdir;
    if (temporaryFolder) tmpdir.emplace("TMPDIR", *temporaryFolder);
    const std::string shot = (dir / "first-window.png").string();
    const int status = RunProgram({VAROLIS_PROGRAM, "-d", VAROLIS_SAMPLE_DIR, "-b", "WHP", "-s",
                                   "Residential", "--first-paint-quit", "--screenshot=" + shot},
                                  dir / "program.log");
    EXPECT_EQ(status, 0) << ScratchDir::Read(dir / "program.log");
    wxImage image;
    EXPECT_TRUE(image.LoadFile(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG));
    return image;
}

// Where the logo (at the window's top left corner, the size of the skin's picture) shows the
// cover fitted into it.
wxRect CoverInLogo(const wxSize& logo) {
    const double zoom =
        std::min(logo.GetWidth() / kWhiteCoverWidth, logo.GetHeight() / kWhiteCoverHeight);
    const int width = static_cast<int>(std::lround(kWhiteCoverWidth * zoom));
    const int height = static_cast<int>(std::lround(kWhiteCoverHeight * zoom));
    return {(logo.GetWidth() - width) / 2, (logo.GetHeight() - height) / 2, width, height};
}

// The picture's part in the rectangle, one pixel in from each edge, so that the rounding of the
// cover's edges does not count.
wxImage InsideEdges(const wxImage& picture, const wxRect& rect) {
    return picture.GetSubImage(wxRect(rect).Deflate(1));
}

// The cover page as pdftoppm draws it at the size.
wxImage CoverByPdftoppm(const ScratchDir& dir, const wxSize& size) {
    const std::string out = (dir / "cover").string();
    EXPECT_EQ(RunProgram({"pdftoppm", "-png", "-singlefile", "-f", "1", "-l", "1", "-scale-to-x",
                          std::to_string(size.GetWidth()), "-scale-to-y",
                          std::to_string(size.GetHeight()), kWhiteCover, out}),
              0);
    wxImage page;
    EXPECT_TRUE(page.LoadFile(wxString::FromUTF8(out + ".png"), wxBITMAP_TYPE_PNG));
    return page;
}

struct LogoStart {
    const char* name;
    bool withoutTemporaryFolder;
};

class CoverLogo : public ::testing::TestWithParam<LogoStart> {};

TEST_P(CoverLogo, TheWhitePagesLogoShowsTheirCoverAsPdftoppmDrawsIt) {
    VAROLIS_REQUIRE_PROGRAMS("pdftoppm");
    ScratchDir dir;
    const wxImage skin = UiResources::LoadBitmap(kLogoSkinPicture).ConvertToImage();
    ASSERT_TRUE(skin.IsOk());
    const wxRect cover = CoverInLogo(skin.GetSize());
    const wxImage page = CoverByPdftoppm(dir, cover.GetSize());
    ASSERT_TRUE(page.IsOk());
    const wxImage expected = InsideEdges(page, wxRect(cover.GetSize()));
    ASSERT_GT(ComparePictures(InsideEdges(skin, cover), expected).meanDifference, 40)
        << "the skin's logo looks like the cover";

    const std::optional<std::string> temporaryFolder =
        GetParam().withoutTemporaryFolder ? std::optional((dir / "no-such-folder").string())
                                          : std::nullopt;
    const wxImage window = WhitePagesFirstWindow(dir, temporaryFolder);
    ASSERT_TRUE(window.IsOk());
    const wxImage logo = window.GetSubImage(wxRect(skin.GetSize()));
    EXPECT_LT(ComparePictures(InsideEdges(logo, cover), expected).meanDifference, 12)
        << "the logo is no picture of the cover; it is in "
        << SaveForInspection(logo, std::string("cover-logo-") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Starts, CoverLogo,
                         ::testing::Values(LogoStart{"Usual", false},
                                           LogoStart{"WithoutATemporaryFolder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varolis::testing
