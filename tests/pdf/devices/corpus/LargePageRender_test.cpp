// A page whose picture is larger than any one image may be (4000 x 400 points at 600 dpi, a
// 33,336 x 3,334 picture of 333 MB) is rendered by render_page in bands and written row by row,
// not refused for its size. The picture is checked through netpbm at a fortieth of its size.
#include <gtest/gtest.h>

#include <string>

#include "tests/testing/ImageFixtures.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace images = varolis::testing::images;
using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

// A red rectangle 50 points inside each edge, painted through a tiling pattern whose cell is
// nearly as large as the page.
std::string WidePatternPage() {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.Add(3,
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 4000 400] /Contents 4 0 R /Resources "
          "<< /Pattern << /p1 5 0 R >> /ColorSpace << /cs1 [/Pattern /DeviceRGB] >> >> >>");
    f.AddStream(4, "", "50 50 3900 300 re /cs1 cs /p1 scn f");
    f.AddStream(5,
                "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 3950 350] "
                "/XStep 90000 /YStep 90000 /Resources << >>",
                "/DeviceRGB cs 1 0 0 sc 50 50 3900 300 re f");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

TEST(LargePageRender, APictureBeyondTheImageCapIsRenderedInBands) {
    VAROLIS_REQUIRE_PROGRAMS("pngtopnm", "pamscale");
    ScratchDir scratch;
    const auto pdf = scratch.Write("wide.pdf", WidePatternPage());
    const auto png = scratch / "wide.png";
    ASSERT_EQ(varolis::testing::RunProgram(
                  {VAROLIS_RENDER_PAGE, pdf.string(), "1", "600", png.string()}, scratch / "log"),
              0)
        << ScratchDir::Read(scratch / "log");
    const auto small = scratch / "small.ppm";
    ASSERT_TRUE(
        images::RunTool("bash -o pipefail -c " +
                        ShellQuote("pngtopnm " + ShellQuote(png.string()) +
                                   " | pamscale -reduce 40 > " + ShellQuote(small.string()))));
    const images::Pnm picture = images::ReadPnm(small);
    // 33,336 x 3,333 reduced by 40 (pamscale rounds).
    EXPECT_NEAR(picture.width, 833, 1);
    EXPECT_NEAR(picture.height, 83, 1);
    const auto pixel = [&picture](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
        return std::to_string(picture.samples[at]) + "," + std::to_string(picture.samples[at + 1]) +
               "," + std::to_string(picture.samples[at + 2]);
    };
    // The rectangle spans 20.8 .. 812.5 across and 20.8 .. 62.5 down at this scale.
    EXPECT_EQ(pixel(5, 5), "255,255,255");
    EXPECT_EQ(pixel(825, 78), "255,255,255");
    EXPECT_EQ(pixel(30, 30), "255,0,0");
    EXPECT_EQ(pixel(416, 41), "255,0,0");
    EXPECT_EQ(pixel(800, 55), "255,0,0");
}

}  // namespace
