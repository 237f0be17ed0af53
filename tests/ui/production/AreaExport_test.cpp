// Work on an area of the shown page, on a copy of a sample page: the area exported as a JPEG
// file agrees with pdftoppm's picture of it, the area exported as a PDF file passes qpdf and
// shows the area, rasterizing leaves the page looking the same with one picture where the
// text was, and an area that holds nothing of the page is refused without touching a file.
#include <gtest/gtest.h>

#include "support/core/V5R_Exception.h"
#include "tests/testing/Peers.h"
#include "tests/pdf/document/SavedFileChecks.h"
#include "tests/ui/page/PageFixture.h"

namespace {

using namespace page_testing;
namespace images = varolis::testing::images;
namespace pictures = raster_testing::pictures;

// An area of the first white page across the title lines, in PDF units (y up).
const v5r::Rect kArea(72, 560, 300, 150);
// An area holding the whole "How to use this book" block.
const v5r::Rect kTextBlock(40, 415, 320, 95);

// pdftoppm's picture of a rectangle (PDF units) of the first page at the resolution.
images::Pnm Pdftoppm(const fs::path& file, const fs::path& prefix, double resolution, const v5r::Rect& area,
                     double pageHeight) {
    const double scale = resolution / 72;
    char dpi[32];
    std::snprintf(dpi, sizeof dpi, "%.6f", resolution);
    EXPECT_EQ(varolis::testing::RunProgram(
                  {"pdftoppm", "-r", dpi, "-f", "1", "-l", "1", "-x", std::to_string(std::lround(area.x * scale)),
                   "-y", std::to_string(std::lround((pageHeight - area.y - area.height) * scale)), "-W",
                   std::to_string(std::lround(area.width * scale)), "-H",
                   std::to_string(std::lround(area.height * scale)), "-singlefile", file.string(), prefix.string()}),
              0);
    return images::ReadPnm(prefix.string() + ".ppm");
}

pictures::Difference CompareSized(const images::Pnm& ours, const images::Pnm& theirs) {
    const int width = std::min(ours.width, theirs.width);
    const int height = std::min(ours.height, theirs.height);
    EXPECT_LE(std::abs(ours.width - theirs.width), 2);
    EXPECT_LE(std::abs(ours.height - theirs.height), 2);
    const auto crop = [&](const images::Pnm& p) {
        return pictures::Crop(std::vector<std::uint8_t>(p.samples.begin(), p.samples.end()), p.width, width, height);
    };
    return pictures::Compare(crop(ours), crop(theirs));
}

std::string TextOfArea(const fs::path& file, const v5r::Rect& area, double pageHeight) {
    return varolis::testing::RunTool(
        "pdftotext -f 1 -l 1 -x " + std::to_string(std::lround(area.x)) + " -y " +
        std::to_string(std::lround(pageHeight - area.y - area.height)) + " -W " +
        std::to_string(std::lround(area.width)) + " -H " + std::to_string(std::lround(area.height)) + " " +
        varolis::testing::ShellQuote(file.string()) + " -");
}

std::string Trimmed(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
    return text;
}

class AreaExport : public ::testing::Test {
protected:
    void SetUp() override {
        VAROLIS_REQUIRE_PROGRAMS("pdftoppm", "pdftotext", "qpdf", "djpeg", "pdfimages");
        file = scratch / "white.pdf";
        fs::copy_file(kWhitePages, file);
        doc = std::make_unique<OpenDocument>(file);
        control().SetPage(doc->Page(0));
        control().SetZoom(1.0);
        page_testing::Grab(control());
    }
    void TearDown() override { control().SetPage(nullptr); }

    PdfCtrl& control() { return *frame->control; }
    // The client pixels of a page rectangle as the user drags them.
    wxRect Dragged(const v5r::Rect& area) {
        v5r::Rect client = control().PageToDeviceRect(area);
        client.Normalize();
        return wxRect(static_cast<int>(std::lround(client.x)), static_cast<int>(std::lround(client.y)),
                      static_cast<int>(std::lround(client.width)), static_cast<int>(std::lround(client.height)));
    }

    varolis::testing::ScratchDir scratch;
    fs::path file;
    std::unique_ptr<OpenDocument> doc;
    FrameHolder frame;
};

TEST_F(AreaExport, JpegOfTheAreaAgreesWithPdftoppm) {
    const fs::path jpeg = scratch / "area.jpg";
    control().ExportPageImage(Dragged(kArea), jpeg.string());
    ASSERT_TRUE(fs::exists(jpeg));
    ASSERT_EQ(varolis::testing::RunProgram({"djpeg", "-pnm", "-outfile", (scratch / "area.ppm").string(),
                                             jpeg.string()}),
              0);
    const images::Pnm ours = images::ReadPnm(scratch / "area.ppm");
    // A 300-unit area of a portrait page renders 1176 pixels wide; a quarter of that is under
    // 300, so the file is 400 pixels wide.
    EXPECT_EQ(ours.width, 400);
    EXPECT_NEAR(ours.height, 200, 2);
    const images::Pnm theirs = Pdftoppm(file, scratch / "theirs", 72.0 * ours.width / kArea.width, kArea, 792);
    const pictures::Difference d = CompareSized(ours, theirs);
    EXPECT_LT(d.meanChannel, 6.0);
    EXPECT_LT(d.farShare, 0.02);
}

TEST_F(AreaExport, OutputWidthFollowsTheRenderedWidth) {
    const std::vector<std::pair<int, int>> cases = {{700, 300},  {800, 400},  {1199, 400}, {1200, 450},
                                                    {1584, 500}, {1920, 600}, {2000, 600}, {2399, 600},
                                                    {2400, 900}, {5000, 900}};
    for (const auto& [rendered, width] : cases) {
        EXPECT_EQ(PdfCtrl::ExportImageWidth(rendered), width) << rendered;
    }
}

TEST_F(AreaExport, PdfOfTheAreaPassesQpdfAndShowsTheArea) {
    const fs::path pdf = scratch / "area.pdf";
    control().ExportPageRect(Dragged(kArea), pdf.string());
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_TRUE(varolis::testing::QpdfChecks(pdf));
    EXPECT_EQ(varolis::testing::QpdfPageCount(pdf), 1);
    const std::string whole = Trimmed(varolis::testing::RunTool("pdftotext -cropbox " +
                                                                varolis::testing::ShellQuote(pdf.string()) + " -"));
    // The title lines inside the area are there; the block below it is not.
    EXPECT_NE(whole.find("WhitePages2026"), std::string::npos) << whole;
    EXPECT_EQ(whole.find("Howtousethisbook"), std::string::npos) << whole;
    // The new page, rendered whole, is the area of the old one.
    ASSERT_EQ(varolis::testing::RunProgram({"pdftoppm", "-cropbox", "-r", "144", "-singlefile", pdf.string(),
                                             (scratch / "ours").string()}),
              0);
    const images::Pnm ours = images::ReadPnm(scratch / "ours.ppm");
    const pictures::Difference d = CompareSized(ours, Pdftoppm(file, scratch / "theirs", 144, kArea, 792));
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, 0.01);
}

TEST_F(AreaExport, RasterizingKeepsThePictureAndLeavesOneImageUnderTheArea) {
    const images::Pnm before = Pdftoppm(file, scratch / "before", 72, v5r::Rect(0, 0, 612, 792), 792);
    ASSERT_FALSE(Trimmed(TextOfArea(file, kTextBlock, 792)).empty());
    const std::string imagesBefore = varolis::testing::RunTool("pdfimages -list -f 1 -l 1 " +
                                                               varolis::testing::ShellQuote(file.string()));

    control().RasterizeRect(Dragged(kTextBlock));

    EXPECT_TRUE(varolis::testing::QpdfChecks(file));
    const images::Pnm after = Pdftoppm(file, scratch / "after", 72, v5r::Rect(0, 0, 612, 792), 792);
    const pictures::Difference d = CompareSized(after, before);
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, 0.01);
    // The text under the area is gone from the content; a picture of it took its place.
    EXPECT_EQ(Trimmed(TextOfArea(file, v5r::Rect(kTextBlock.x + 4, kTextBlock.y + 4, kTextBlock.width - 8, kTextBlock.height - 8), 792)),
              "");
    const std::string imagesAfter = varolis::testing::RunTool("pdfimages -list -f 1 -l 1 " +
                                                              varolis::testing::ShellQuote(file.string()));
    const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    EXPECT_EQ(lines(imagesAfter), lines(imagesBefore) + 1) << imagesAfter;
    // The earlier revision is still in the file: the change was appended.
    EXPECT_EQ(varolis::testing::RunTool("grep -c startxref " + varolis::testing::ShellQuote(file.string())), "2\n");
    // The control shows the page as it is now.
    const auto shown = PaintedAgainstPdftoppm(control(), file, 0, "rasterized");
    EXPECT_LT(shown.meanChannel, 3.0);
}

struct EmptyAreaCase {
    const char* name;
    wxRect area;
};

class EmptyArea : public AreaExport, public ::testing::WithParamInterface<EmptyAreaCase> {};

TEST_P(EmptyArea, IsRefusedWithAMessageAndNothingIsWritten) {
    const std::string kNothingOfThePage =
        "The area dragged holds nothing of the page, so nothing was done.";
    const std::string original = varolis::testing::ScratchDir::Read(file);
    const wxRect area = GetParam().area;
    const auto refused = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const V5R_EXCEPTION& failure) {
            return std::string(failure.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(refused([&] { control().ExportPageImage(area, (scratch / "a.jpg").string()); }),
              kNothingOfThePage);
    EXPECT_EQ(refused([&] { control().ExportPageRect(area, (scratch / "a.pdf").string()); }),
              kNothingOfThePage);
    EXPECT_EQ(refused([&] { control().RasterizeRect(area); }),
              kNothingOfThePage);
    EXPECT_FALSE(fs::exists(scratch / "a.jpg"));
    EXPECT_FALSE(fs::exists(scratch / "a.pdf"));
    EXPECT_EQ(varolis::testing::ScratchDir::Read(file), original);
}

INSTANTIATE_TEST_SUITE_P(Areas, EmptyArea,
                         ::testing::Values(EmptyAreaCase{"ZeroWidth", wxRect(100, 100, 0, 50)},
                                           EmptyAreaCase{"ZeroHeight", wxRect(100, 100, 50, 0)},
                                           EmptyAreaCase{"Point", wxRect(100, 100, 0, 0)},
                                           EmptyAreaCase{"OffThePage", wxRect(-400, -400, 50, 50)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
