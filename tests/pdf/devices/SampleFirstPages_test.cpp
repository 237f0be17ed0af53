// Page 1 of the sample's directories, textbook and catalog, drawn by the raster device, agrees
// with pdftoppm's picture of it. (The community guide opens on a page of link frames, which the
// device draws in the colours of their link kinds.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageRing.h"
#include "tests/pdf/devices/PeerRendering.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using raster_testing::pictures::Difference;
using raster_testing::pictures::RenderAgainstPeer;
using raster_testing::pictures::SafeName;

const fs::path kBooks = fs::path(VAROLIS_SAMPLE_DIR) / "books";

class SampleFirstPages : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { PdfPageRing::Install(); }
};

TEST_P(SampleFirstPages, MatchPdftoppm) {
    const fs::path file = kBooks / GetParam();
    ASSERT_TRUE(fs::exists(file)) << "the build makes the sample";
    varolis::testing::ScratchDir scratch;
    const Difference d = RenderAgainstPeer(scratch.path(), file, SafeName(GetParam()));
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Books, SampleFirstPages,
                         ::testing::Values("yel26/yellow/yellow.pdf", "WHP26/white/white.pdf",
                                           "TXT26/text/science.pdf", "CAT26/cat/marine.pdf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return SafeName(info.param);
                         });

}  // namespace
