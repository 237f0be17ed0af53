// Printing from the page control into a PDF file through the GTK print system: the printed
// page agrees with pdftoppm's picture of the page at the print resolution by the render tests'
// measure and keeps its words where they were; the kiosk strip holds the caret word's line;
// without a caret word nothing is printed. The sheet geometry is checked on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/testing/Peers.h"
#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/PrintToFile.h"
#include "ui/controls/page/PrintLayout.h"

namespace {

using namespace page_testing;
using MFC_Controls::PrintBox;
using MFC_Controls::PrintLayout;
using MFC_Controls::SheetPlacement;
using MFC_Controls::StripPlacement;
namespace pictures = raster_testing::pictures;

constexpr int kDpi = 150;
// The kiosk strip is compared at 100 dpi: its page is then drawn about 4 times larger, within
// the zooms the render tests hold the raster engine to (at 150 dpi it is 6 times larger, and
// the engine's whole-pixel glyph placement leaves 1.4 % of the pixels apart).
constexpr int kStripDpi = 100;
// The white pages' title page (sparse text, as the render tests compare) and a page of
// listings.
constexpr int kTitlePage = 0;
constexpr int kListingPage = 1;
// US letter at the print resolution.
constexpr int kSheetWidth = 1275;
constexpr int kSheetHeight = 1650;
constexpr int kStripSheetWidth = 850;

struct Word {
    std::string text;
    double x0, y0, x1, y1;
    double CentreX() const { return (x0 + x1) / 2; }
    double CentreY() const { return (y0 + y1) / 2; }
};

// The words pdftotext finds on a page, in points from the page's top-left corner.
std::vector<Word> WordsOf(const fs::path& pdf, int page, const fs::path& folder) {
    const fs::path out = folder / "words.html";
    EXPECT_EQ(varolis::testing::RunProgram({"pdftotext", "-bbox", "-f", std::to_string(page), "-l",
                                            std::to_string(page), pdf.string(), out.string()}),
              0);
    std::ifstream in(out);
    std::stringstream html;
    html << in.rdbuf();
    const std::string text = html.str();
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it) {
        words.push_back({(*it)[5].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str()),
                         std::stod((*it)[3].str()), std::stod((*it)[4].str())});
    }
    return words;
}

std::string TextOf(const fs::path& pdf, const fs::path& folder) {
    const fs::path out = folder / "text.txt";
    EXPECT_EQ(varolis::testing::RunProgram({"pdftotext", "-layout", pdf.string(), out.string()}), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// pdftoppm's picture of a part of a page: at dpi, from pixel (x, y), width × height.
varolis::testing::images::Pnm Picture(const fs::path& pdf, int page, double dpi, int x, int y, int width, int height,
                                      const fs::path& prefix) {
    char resolution[32];
    std::snprintf(resolution, sizeof resolution, "%.6f", dpi);
    EXPECT_EQ(varolis::testing::RunProgram({"pdftoppm", "-r", resolution, "-f", std::to_string(page), "-l", std::to_string(page), "-x",
                                            std::to_string(x), "-y", std::to_string(y), "-W",
                                            std::to_string(width), "-H", std::to_string(height),
                                            "-singlefile", pdf.string(), prefix.string()}),
              0);
    return varolis::testing::images::ReadPnm(prefix.string() + ".ppm");
}

// The printed sheet at the print resolution. Ghostscript reads the printed picture back pixel
// for pixel; poppler resamples an image even when it lies on whole pixels.
varolis::testing::images::Pnm Sheet(const fs::path& pdf, const fs::path& folder, int dpi = kDpi) {
    const fs::path out = folder / "sheet.ppm";
    EXPECT_EQ(varolis::testing::RunProgram({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=ppmraw",
                                            "-r" + std::to_string(dpi), "-sOutputFile=" + out.string(), pdf.string()}),
              0);
    return varolis::testing::images::ReadPnm(out);
}

varolis::testing::images::Pnm Cut(const varolis::testing::images::Pnm& picture, const PrintBox& box) {
    varolis::testing::images::Pnm part{box.right - box.left, box.bottom - box.top, 3, {}};
    for (int y = box.top; y < box.bottom; ++y) {
        const auto row = picture.samples.begin() + (static_cast<std::ptrdiff_t>(y) * picture.width + box.left) * 3;
        part.samples.insert(part.samples.end(), row, row + part.width * 3);
    }
    return part;
}

pictures::Difference Agreement(const varolis::testing::images::Pnm& ours, const varolis::testing::images::Pnm& theirs) {
    const int width = std::min(ours.width, theirs.width);
    const int height = std::min(ours.height, theirs.height);
    const std::vector<std::uint8_t> a(ours.samples.begin(), ours.samples.end());
    const std::vector<std::uint8_t> b(theirs.samples.begin(), theirs.samples.end());
    return pictures::Compare(pictures::Crop(a, ours.width, width, height), pictures::Crop(b, theirs.width, width, height));
}

// The printout places the page at a fraction of a pixel, pdftoppm's picture of it can only be
// cut at whole pixels: the agreement at the best of the nine whole-pixel alignments around the
// place, of a reference cut one pixel larger on every side.
pictures::Difference BestAgreement(const varolis::testing::images::Pnm& printed,
                                   const varolis::testing::images::Pnm& around) {
    // pdftoppm cuts the reference at the page's edge.
    const auto ours = Cut(printed, {0, 0, std::min(printed.width, around.width - 2),
                                    std::min(printed.height, around.height - 2)});
    EXPECT_GE(static_cast<double>(ours.width) * ours.height, 0.9 * printed.width * printed.height);
    PrintBox best;
    double bestDistance = 1e18;
    for (int dy = 0; dy <= 2; ++dy) {
        for (int dx = 0; dx <= 2; ++dx) {
            double distance = 0;
            for (int y = 0; y < ours.height; ++y) {
                for (int x = 0; x < ours.width * 3; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * ours.width * 3 + x;
                    const std::size_t j = (static_cast<std::size_t>(y + dy) * around.width + dx) * 3 + x;
                    distance += std::abs(ours.samples[i] - around.samples[j]);
                }
            }
            if (distance < bestDistance) {
                bestDistance = distance;
                best = {dx, dy, dx + ours.width, dy + ours.height};
            }
        }
    }
    return Agreement(ours, Cut(around, best));
}

int Darkness(const varolis::testing::images::Pnm& picture, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
    return 255 - (picture.samples[at] + picture.samples[at + 1] + picture.samples[at + 2]) / 3;
}

v5r::Rect ShownBox(PdfPage& page) { return page.GetRotationMatrix().TransformRect(page.GetPageRect()); }

class PdfCtrlPrint : public ::testing::Test {
protected:
    void SetUp() override { VAROLIS_REQUIRE_PROGRAMS("pdftoppm", "pdftotext", "gs"); }
    varolis::testing::ScratchDir scratch;
};

TEST_F(PdfCtrlPrint, ThePrintedPageAgreesWithPdftoppmAndKeepsItsWords) {
    OpenDocument doc(kWhitePages);
    FrameHolder frame;
    PdfCtrl& control = *frame->control;
    control.SetPage(doc.Page(kTitlePage));
    control.SetZoom(0);
    Grab(control);
    const fs::path printed = scratch.path() / "page.pdf";
    control.SetPrintJob([&](wxPrintout& job) { return varolis::testing::PrintToFile(job, printed, kDpi); });
    ASSERT_EQ(control.Print(1), 1);
    ASSERT_TRUE(fs::exists(printed));

    const v5r::Rect box = ShownBox(*doc.Page(kTitlePage));
    SheetPlacement p;
    ASSERT_TRUE(PrintLayout::PlacePage(box.width, box.height, kSheetWidth, kSheetHeight, kDpi, p));
    const auto sheet = Sheet(printed, scratch.path());
    ASSERT_EQ(sheet.width, kSheetWidth);
    ASSERT_EQ(sheet.height, kSheetHeight);
    const PrintBox& clip = p.clip;
    const auto ours = Cut(sheet, clip);
    const auto around = Picture(kWhitePages, kTitlePage + 1, 72.0 * p.scale,
                                clip.left - static_cast<int>(std::lround(p.originX)) - 1,
                                clip.top - static_cast<int>(std::lround(p.originY)) - 1, clip.right - clip.left + 2,
                                clip.bottom - clip.top + 2, scratch.path() / "theirs");
    const pictures::Difference d = BestAgreement(ours, around);
    EXPECT_LT(d.meanChannel, 3.0);
    EXPECT_LT(d.farShare, 0.01);

    // The frame: black on the page's edges, white beyond them.
    const int middleY = (p.frame.top + p.frame.bottom) / 2;
    EXPECT_GT(Darkness(sheet, p.frame.right, middleY), 200);
    EXPECT_LT(Darkness(sheet, kSheetWidth - 1, middleY), 10);
    const int middleX = (p.frame.left + p.frame.right) / 2;
    EXPECT_GT(Darkness(sheet, middleX, p.frame.bottom), 200);
    EXPECT_LT(Darkness(sheet, middleX, kSheetHeight - 1), 10);

    // Each word of the page is found where the sheet shows it.
    const std::vector<Word> original = WordsOf(kWhitePages, kTitlePage + 1, scratch.path());
    const std::vector<Word> found = WordsOf(printed, 1, scratch.path());
    const double pointsPerPixel = 72.0 / kDpi;
    int candidates = 0;
    int placed = 0;
    for (const Word& word : original) {
        const double x = (p.originX + p.scale * word.CentreX()) * pointsPerPixel;
        const double y = (p.originY + p.scale * word.CentreY()) * pointsPerPixel;
        // Words cut by the frame are not looked for.
        if (word.text.size() < 3 || x < (clip.left + 20) * pointsPerPixel || x > (clip.right - 20) * pointsPerPixel) continue;
        ++candidates;
        placed += std::any_of(found.begin(), found.end(), [&](const Word& w) {
            return w.text == word.text && std::fabs(w.CentreX() - x) < 3 && std::fabs(w.CentreY() - y) < 3;
        });
    }
    ASSERT_GE(candidates, 15);
    EXPECT_GE(placed, candidates * 9 / 10) << placed << " of " << candidates << " words in place";
}

TEST_F(PdfCtrlPrint, TheKioskStripHoldsTheCaretWordsLine) {
    OpenDocument doc(kWhitePages);
    FrameHolder frame;
    PdfCtrl& control = *frame->control;
    control.SetPage(doc.Page(kListingPage));
    control.SetZoom(0);
    Grab(control);
    const std::vector<Word> words = WordsOf(kWhitePages, kListingPage + 1, scratch.path());
    ASSERT_GT(words.size(), 40u);
    const v5r::Rect box = ShownBox(*doc.Page(kListingPage));
    // A word in the middle of the page's text.
    const Word& target = words[words.size() / 2];
    control.SetCaretAt(box.x + target.CentreX(), box.y + box.height - target.CentreY(), true);
    std::string line;
    ASSERT_EQ(control.GetCaretWordText(line), 1);
    ASSERT_FALSE(line.empty());
    // The caret word's line piece in page-image pixels.
    v5r::Rect word;
    ASSERT_TRUE(control.GetDevice().GetCaretWordRect(word));
    const v5r::Point corner = control.PageToDevicePoint({box.x, box.y + box.height});
    word.x -= corner.x;
    word.y -= corner.y;

    const fs::path printed = scratch.path() / "strip.pdf";
    control.SetPrintJob([&](wxPrintout& job) { return varolis::testing::PrintToFile(job, printed, kStripDpi); });
    ASSERT_EQ(control.Print(0), 1);
    const std::string text = TextOf(printed, scratch.path());
    // The text layer holds the book's single-byte text; pdftotext writes UTF-8.
    std::istringstream pieces(wxString(line.data(), wxConvISO8859_1, line.size()).utf8_string());
    for (std::string piece; pieces >> piece;) EXPECT_NE(text.find(piece), std::string::npos) << piece << " of " << line;

    // The strip on the sheet agrees with pdftoppm's picture of the same part of the page.
    StripPlacement p;
    ASSERT_TRUE(PrintLayout::PlaceStrip(word, control.GetScale(), box.height, kStripSheetWidth, kStripDpi, p));
    const PrintBox& strip = p.box;
    const auto sheet = Sheet(printed, scratch.path(), kStripDpi);
    ASSERT_EQ(sheet.width, kStripSheetWidth);
    const auto ours = Cut(sheet, strip);
    const auto around = Picture(kWhitePages, kListingPage + 1, 72.0 * p.scale,
                                strip.left + static_cast<int>(std::lround(p.scale * p.strip.x)) - 1,
                                strip.top + static_cast<int>(std::lround(p.scale * p.strip.y)) - 1,
                                strip.right - strip.left + 2, strip.bottom - strip.top + 2, scratch.path() / "theirs");
    const pictures::Difference d = BestAgreement(ours, around);
    // Dense small print keeps the mean difference up on listing pages (the control's own
    // picture of this page at 300 % differs from pdftoppm's by 9.8 on average); the share of
    // far pixels is the measure that holds.
    EXPECT_LT(d.meanChannel, 6.0);
    EXPECT_LT(d.farShare, 0.01);
    EXPECT_GT(Darkness(sheet, strip.left - 1, (strip.top + strip.bottom) / 2), 200) << "the strip's frame";
    EXPECT_LT(Darkness(sheet, kStripSheetWidth / 2, StripPlacement::kStripHeight + 40), 10) << "nothing below the strip";
}

TEST_F(PdfCtrlPrint, WithoutACaretWordTheStripIsNotPrinted) {
    OpenDocument doc(kWhitePages);
    FrameHolder frame;
    PdfCtrl& control = *frame->control;
    control.SetPage(doc.Page(kListingPage));
    Grab(control);
    control.ClearCaret();
    const fs::path printed = scratch.path() / "none.pdf";
    control.SetPrintJob([&](wxPrintout& job) { return varolis::testing::PrintToFile(job, printed, kDpi); });
    EXPECT_EQ(control.Print(0), 0);
    EXPECT_FALSE(fs::exists(printed));
}

// The sheet's geometry: the frame is 1/75 inch and the picture is rendered at 200 dpi or less.
TEST(PrintLayout, PagesAreRenderedAtMostAt200DpiWithTheirFrame) {
    struct Case {
        int dpi;
        int margin;
        int divisor;
    };
    for (const Case c : {Case{600, 2, 4}, Case{300, 2, 2}, Case{150, 2, 1}, Case{72, 0, 1}}) {
        SheetPlacement p;
        ASSERT_TRUE(PrintLayout::PlacePage(612, 792, 612 * c.dpi / 72, 792 * c.dpi / 72, c.dpi, p)) << c.dpi;
        EXPECT_EQ(p.margin, c.margin) << c.dpi;
        EXPECT_EQ(p.divisor, c.divisor) << c.dpi;
        EXPECT_EQ(p.windowWidth, 612 * c.dpi / 72 / c.divisor) << c.dpi;
        // The page fills the sheet's width less the frame on both sides, at the reduced resolution.
        EXPECT_NEAR(p.scale * 612, (612.0 * c.dpi / 72 - 2.0 * (c.dpi / 75)) / c.divisor, 1) << c.dpi;
        EXPECT_EQ(p.clip, p.frame.Shrunk(p.margin)) << c.dpi;
    }
    SheetPlacement none;
    EXPECT_FALSE(PrintLayout::PlacePage(0, 792, 1275, 1650, 150, none)) << "a page of no width";
    EXPECT_FALSE(PrintLayout::PlacePage(612, 792, 0, 1650, 150, none)) << "a sheet of no width";
}

TEST(PrintLayout, TheStripStaysOnThePage) {
    const double pageHeight = 792;
    struct Case {
        const char* name;
        double wordY;
        double expectedTop;  // -1: the strip ends at the page's bottom edge
    };
    for (const Case c : {Case{"near the top", 2, 0}, Case{"near the bottom", 780, -1}, Case{"in the middle", 400, 405 - 63}}) {
        StripPlacement p;
        // A 200-unit line piece at scale 1.
        ASSERT_TRUE(PrintLayout::PlaceStrip(v5r::Rect(50, c.wordY, 200, 10), 1.0, pageHeight, kSheetWidth, kDpi, p)) << c.name;
        EXPECT_EQ(p.strip.height, std::trunc(812.0 / kSheetWidth * 200)) << c.name;
        if (c.expectedTop < 0) {
            EXPECT_EQ(p.strip.y + p.strip.height, pageHeight) << c.name;
        } else {
            EXPECT_NEAR(p.strip.y, c.expectedTop, 1) << c.name;
        }
        EXPECT_LE(p.box.bottom + p.margin, StripPlacement::kStripHeight) << c.name;
        EXPECT_LE(p.box.right + p.margin, kSheetWidth) << c.name;
    }
    StripPlacement none;
    EXPECT_FALSE(PrintLayout::PlaceStrip(v5r::Rect(50, 400, 0, 10), 1.0, pageHeight, kSheetWidth, kDpi, none));
}

}  // namespace
