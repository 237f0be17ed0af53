// Pages that are valid or only untidy, and values given by reference, rendered by the raster
// device against a peer at 150 dpi: a page without contents, a Q without its q, NUL bytes
// between tokens, a line width set before a scaling matrix, form boxes and matrices given by
// reference, a tiling cell larger than its step, and a turned form that paints beyond its box.
// Each page draws enough that losing it, or
// drawing it the wrong way, differs on far more than the allowed share of pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/pdf/devices/PeerRendering.h"
#include "tests/pdf/devices/PictureCompare.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace untidy_page_rendering {
namespace {

namespace fs = std::filesystem;
using namespace raster_testing::pictures;
using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

using namespace std::string_literals;

// An object of a page fixture: its text, or a stream's dictionary entries and data.
struct Extra {
    std::string text;
    std::optional<std::string> data;
};

struct Page {
    const char* name;
    // Entries of the page dictionary besides /Type and /Parent.
    std::string page;
    // The content stream, object 4, when the page has one.
    std::string content;
    // Further objects from 10 on.
    std::vector<Extra> objects;
    // Compared with mutool: pdftoppm stops drawing at a Q without its q.
    bool mutool = false;
};

const std::vector<Page>& Pages() {
    static const std::vector<Page> pages = {
        {"page without contents", "/Resources << >>", "", {}},
        {"Q without its q",
         "/Contents 4 0 R",
         "q 0 0 1 rg 20 20 160 160 re f Q Q 1 0 0 rg 50 50 100 100 re f Q q 0 1 0 rg 80 80 40 "
         "40 re f Q",
         {},
         true},
        {"NUL between tokens",
         "/Contents 4 0 R",
         "q\0 0 0 1 rg\0 20 20 160 160 re\0f Q\0 q 100 0 0 100 50 50 cm\nBI /W 2 /H 2 /CS /RGB "
         "/BPC 8 /F /AHx ID ff0000 00ff00 ffff00 000000> EI \0Q \0q 1 1 0 rg 10 10 30 30 re f Q"s,
         {}},
        // A width of one point in English metric units, set before the matrix that scales them.
        {"line width before a scaling matrix",
         "/Contents 4 0 R",
         "0 0 1 RG 12700 w q 0.0000787402 0 0 0.0000787402 0 0 cm 254000 254000 m 2286000 "
         "2286000 l S 254000 2286000 m 2286000 254000 l 190500 w S Q 3 w 20 100 m 180 100 l S",
         {}},
        {"form box and matrix by reference",
         "/Resources << /XObject << /Fm1 10 0 R /Fm2 11 0 R >> >> /Contents 4 0 R",
         "/Fm1 Do /Fm2 Do",
         {{"/Type /XObject /Subtype /Form /BBox 12 0 R /Matrix 13 0 R",
           "0 0 1 rg 0 0 100 100 re f"},
          {"/Type /XObject /Subtype /Form /BBox [0 0 200 14 0 R]", "1 0 0 rg 0 0 200 30 re f"},
          {"[0 0 100 100]", {}},
          {"[1 0 0 1 50 50]", {}},
          {"30", {}}}},
        {"tiling cell larger than its step",
         "/Resources << /Pattern << /P1 10 0 R >> >> /Contents 4 0 R",
         "/Pattern cs /P1 scn 0 0 200 200 re f",
         {{"/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 100 100] "
           "/XStep 20 /YStep 20 /Resources << >>",
           "0 0.5 0 rg 0 0 10 10 re f"}}},
        // Only what falls inside the box shows, turned with the form.
        {"form painting beyond its box",
         "/Resources << /XObject << /Fm1 10 0 R >> >> /Contents 4 0 R",
         "0.9 0.9 0.5 rg 0 0 200 200 re f q 0.8 0.6 -0.6 0.8 100 20 cm /Fm1 Do Q",
         {{"/Type /XObject /Subtype /Form /BBox [0 0 100 100]",
           "0 0 1 rg -50 -50 200 200 re f 1 0 0 rg 50 50 m 150 150 l 150 -50 l f"}}},
    };
    return pages;
}

std::string PageFile(const Page& page) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R " + page.page + " >>");
    if (!page.content.empty()) f.AddStream(4, "", page.content);
    for (std::size_t i = 0; i < page.objects.size(); ++i) {
        const Extra& extra = page.objects[i];
        const int number = 10 + static_cast<int>(i);
        if (extra.data) {
            f.AddStream(number, extra.text, *extra.data);
        } else {
            f.Add(number, extra.text);
        }
    }
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

class UntidyPageRendering : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override { VAROLIS_REQUIRE_PROGRAMS("pdftoppm"); }
    ScratchDir scratch;
};

TEST_P(UntidyPageRendering, MatchesThePeer) {
    const Page& page = Pages()[GetParam()];
    const fs::path file = scratch.Write("page.pdf", PageFile(page));
    const raster_testing::pictures::Difference d =
        RenderAgainstPeer(scratch.path(), file, SafeName(page.name), page.mutool);
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Pages, UntidyPageRendering,
                         ::testing::Range<std::size_t>(0, Pages().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return SafeName(Pages()[info.param].name);
                         });

}  // namespace
}  // namespace untidy_page_rendering
