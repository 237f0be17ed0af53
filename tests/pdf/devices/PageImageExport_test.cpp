// Pictures of a page region: JPEG files decoded by djpeg (size, colours), their density and
// quantisation read from the file and compared with what cjpeg writes at the same quality,
// GIF files decoded by giftopnm, and failed exports that leave an earlier file alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "pdf/content/page/PdfPage.h"
#include "pdf/devices/PdfPageImageExport.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace fs = std::filesystem;
using varolis::testing::PdfFixture;
using varolis::testing::RunProgram;
using varolis::testing::ScratchDir;

namespace {

// A Letter page: red on the left half, blue in the top right quarter, white elsewhere.
std::string LetterPage() {
    // PDF coordinates grow upwards, so the blue rectangle from (306, 396) to (612, 792) appears at
    // the top right of a picture, and the part below it stays white.
    PdfFixture fixture;
    fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    fixture.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    fixture.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
    fixture.AddStream(4, "", "1 0 0 rg 0 0 306 792 re f 0 0 1 rg 306 396 306 396 re f\n");
    fixture.SetTrailer("/Root 1 0 R");
    return fixture.Build();
}

// A default Picture, 0 by 0 without pixels, stands for a failed decode, so the size checks in the
// tests report it.
struct Picture {
    int width = 0;
    int height = 0;
    std::string pixels;  // RGB, 3 bytes a pixel

    // Row 0 is the top of the picture. In a picture 612 wide, pixel (10, 2) starts at byte (2 *
    // 612 + 10) * 3 = 3702. Callers check the size first, because substr throws when the start
    // lies past the end of the pixels.
    std::string Pixel(int x, int y) const {
        return pixels.substr((static_cast<std::size_t>(y) * width + x) * 3, 3);
    }
};

// A binary P6 file as written by djpeg and giftopnm.
Picture ReadPpm(const fs::path& file) {
    const std::string bytes = ScratchDir::Read(file);
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    Picture picture;
    in >> magic >> picture.width >> picture.height >> maxValue;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more would
    // swallow leading pixel bytes that happen to have the value of a space or a line break.
    in.get();
    // A maximum of 255 means one byte for each channel, which Pixel depends on. A header that
    // could not be parsed leaves maxValue at 0 and ends here too.
    if (magic != "P6" || maxValue != 255) return {};
    picture.pixels = bytes.substr(static_cast<std::size_t>(in.tellg()));
    return picture;
}

// Red, green and blue each within 40 of the expected values.
bool Near(const std::string& pixel, int r, int g, int b) {
    // The cast keeps 255 from being read as -1 where char is signed. The lambda is called after
    // the length test in the return statement, so a short or empty pixel gives false without being
    // indexed. For an expected 255 the value 216 passes and 215 does not.
    const auto at = [&](int i) { return static_cast<unsigned char>(pixel[i]); };
    return pixel.size() == 3 && std::abs(at(0) - r) < 40 && std::abs(at(1) - g) < 40 &&
           std::abs(at(2) - b) < 40;
}

// The bodies of all segments of a JPEG file with the marker, one after another.
std::string Segments(const std::string& jpeg, unsigned char marker) {
    // Joining the bodies makes the result the same whether a writer puts its tables into one
    // segment or spreads them over several in the same order.
    std::string found;
    // Skips the two bytes of the start-of-image marker, which has no length field.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const unsigned char kind = static_cast<unsigned char>(jpeg[at + 1]);
        // The length is stored high byte first and counts its own two bytes but not the marker.
        // Bytes 00 43 give 67: the body is 65 bytes long and the next segment starts 69 bytes
        // further on.
        const std::size_t length = static_cast<unsigned char>(jpeg[at + 2]) * 256u +
                                   static_cast<unsigned char>(jpeg[at + 3]);
        if (kind == marker) found += jpeg.substr(at + 4, length - 2);
        // Compressed picture data follows the start-of-scan segment without a length, so the walk
        // from segment to segment cannot go on.
        if (kind == 0xDA) break;
        at += 2 + length;
    }
    return found;
}

// The quantisation tables cjpeg writes for a picture at the quality.
std::string CjpegTables(const ScratchDir& scratch, const fs::path& ppm, int quality) {
    // The tables follow from the quality and not from what the picture shows, so any colour
    // picture will do as input. A failed run gives an empty string, which does not match an export
    // that has tables.
    const fs::path out = scratch / "cjpeg.jpg";
    if (RunProgram({"cjpeg", "-quality", std::to_string(quality), "-outfile", out.string(),
                    ppm.string()}) != 0) {
        return "";
    }
    return Segments(ScratchDir::Read(out), 0xDB);
}

// The density fields of the JFIF header: units, X and Y density.
std::string Density(const std::string& jpeg) {
    const std::string app0 = Segments(jpeg, 0xE0);
    // The explicit length 5 keeps the zero byte that ends the identifier. Twelve bytes are needed
    // because the Y density occupies bytes 10 and 11.
    if (app0.compare(0, 5, std::string("JFIF\0", 5)) != 0 || app0.size() < 12) return "";
    const auto word = [&](std::size_t i) {
        return std::to_string(static_cast<unsigned char>(app0[i]) * 256 +
                              static_cast<unsigned char>(app0[i + 1]));
    };
    // Unit 1 means dots per inch. At 300 dpi the two bytes are 1 and 44, and 1 * 256 + 44 = 300,
    // so the result reads "1 300 300".
    return std::to_string(static_cast<int>(app0[7])) + " " + word(8) + " " + word(10);
}


class PageImageExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        VAROLIS_REQUIRE_PROGRAMS("djpeg", "cjpeg", "giftopnm");
        source_ = scratch_.Write("source.pdf", LetterPage());
        ASSERT_TRUE(document_.Init(source_.string(), false, 4));
    }

    Picture Decode(const fs::path& file, const char* decoder) {
        // The name is the same for each call, so a later decode replaces the earlier file. The
        // JPEG test counts on the latest one still being there when it calls CjpegTables.
        const fs::path ppm = scratch_ / "decoded.ppm";
        std::vector<std::string> argv = {decoder};
        if (std::string(decoder) == "djpeg")
            argv.insert(argv.end(), {"-pnm", "-outfile", ppm.string()});
        argv.push_back(file.string());
        // giftopnm writes to standard output, so a shell is needed to redirect it into the file,
        // while djpeg takes the name as an option. The quotes keep paths with spaces whole.
        if (std::string(decoder) == "giftopnm")
            return RunProgram({"sh", "-c",
                               "giftopnm '" + file.string() + "' > '" + ppm.string() + "'"}) == 0
                       ? ReadPpm(ppm)
                       : Picture();
        return RunProgram(argv) == 0 ? ReadPpm(ppm) : Picture();
    }

    ScratchDir scratch_;
    fs::path source_;
    PdfDocument document_;
};

// One region with the picture expected from it. The region is in page points as left, bottom,
// width and height, and a default Rect asks for the whole page.
struct SizeCase {
    double zoom;
    v5r::Rect region;
    int width;
    int height;
    // Page points at the picture's left and right thirds, middle height.
    const char* left;  // expected colour name
    // A name other than "red" or "blue" demands nothing. The whole page uses "mixed" because its
    // right sample at (510, 396) falls on the border between blue and white.
    const char* right;
};

// The JPEG test pairs these entries by index with its qualities and resolutions, so a new entry
// needs a value in both of those arrays.
const SizeCase kSizes[] = {
    // The whole page at zoom 1 is 612 by 792 pixels.
    {1, v5r::Rect(), 612, 792, "red", "mixed"},
    // A region beyond the page is cut to the crop box.
    {0.5, v5r::Rect(-100, -100, 1000, 1000), 306, 396, "red", "mixed"},
    // Sizes are rounded to the nearest pixel: 100.6 by 40.
    {2, v5r::Rect(356.2, 500, 50.3, 20), 101, 40, "blue", "blue"},
    {1, v5r::Rect(10, 10, 200, 100), 200, 100, "red", "red"},
};

// The pixel is read before the name is looked at, so the position must lie inside the picture even
// for "mixed".
bool HasColour(const Picture& picture, int x, int y, const std::string& name) {
    const std::string pixel = picture.Pixel(x, y);
    if (name == "red") return Near(pixel, 255, 0, 0);
    if (name == "blue") return Near(pixel, 0, 0, 255);
    return true;
}

}  // namespace

TEST_F(PageImageExportTest, AJpegHasTheRegionsSizeResolutionAndQuality) {
    const int qualities[] = {75, 30, 90, 50};
    const int resolutions[] = {72, 150, 300, 96};
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
        const SizeCase& c = kSizes[i];
        const fs::path out = scratch_ / "page.jpg";
        PdfPageImageExport::ExportPageJpeg(document_, out.string(), c.zoom, 0, c.region,
                                           resolutions[i], qualities[i]);
        // Has to come before the table comparison below, which feeds the decoded.ppm written here
        // to cjpeg.
        const Picture picture = Decode(out, "djpeg");
        ASSERT_EQ(picture.width, c.width) << i;
        ASSERT_EQ(picture.height, c.height) << i;
        // A sixth and five sixths of the width are the middles of the left and right thirds:
        // columns 102 and 510 in a picture 612 wide.
        EXPECT_TRUE(HasColour(picture, picture.width / 6, picture.height / 2, c.left)) << i;
        EXPECT_TRUE(HasColour(picture, picture.width * 5 / 6, picture.height / 2, c.right)) << i;
        const std::string jpeg = ScratchDir::Read(out);
        const std::string dpi = std::to_string(resolutions[i]);
        EXPECT_EQ(Density(jpeg), "1 " + dpi + " " + dpi) << i;
        EXPECT_EQ(Segments(jpeg, 0xDB),
                  CjpegTables(scratch_, scratch_ / "decoded.ppm", qualities[i]))
            << i;
    }
}

TEST_F(PageImageExportTest, APageExportsItsPicturesThroughTheInstalledExports) {
    // Must run before the page's own ExportJpeg and ExportGif are called, since these go through
    // the installed exports.
    PdfPageImageExport::Install();
    const v5r::Rect region(200, 300, 200, 200);
    const fs::path fromDocument = scratch_ / "document.jpg";
    PdfPageImageExport::ExportPageJpeg(document_, fromDocument.string(), 0.5, 0, region, 72, 80);
    const fs::path fromPage = scratch_ / "page.jpg";
    document_.GetPage(0)->ExportJpeg(fromPage.string(), 0.5, region, 72, 80);
    EXPECT_EQ(ScratchDir::Read(fromPage), ScratchDir::Read(fromDocument));
    const Picture picture = Decode(fromPage, "djpeg");
    ASSERT_EQ(picture.width, 100);
    // The region spans 200 to 400 across and 300 to 500 up, at half size. Pixel (10, 90) is
    // therefore the page point (220, 320), in the red half, and (90, 10) is (380, 480), in the
    // blue quarter.
    EXPECT_TRUE(Near(picture.Pixel(10, 90), 255, 0, 0));
    EXPECT_TRUE(Near(picture.Pixel(90, 10), 0, 0, 255));

    const fs::path gifFromDocument = scratch_ / "document.gif";
    PdfPageImageExport::ExportPageGif(document_, gifFromDocument.string(), 0.5, 0, region,
                                      nullptr, false);
    const fs::path gif = scratch_ / "page.gif";
    document_.GetPage(0)->ExportGif(gif.string(), 0.5, region, nullptr, false);
    EXPECT_EQ(ScratchDir::Read(gif), ScratchDir::Read(gifFromDocument));
    const Picture colours = Decode(gif, "giftopnm");
    // Keeps row 80 inside the picture before it is read. With two rows left out, row 80 shows the
    // page at a height of about 336, below the blue quarter, so the right sample is white.
    ASSERT_GE(colours.height, 90);
    EXPECT_TRUE(Near(colours.Pixel(10, 80), 255, 0, 0));
    EXPECT_TRUE(Near(colours.Pixel(90, 80), 255, 255, 255));
}

TEST_F(PageImageExportTest, AGifHasTheRegionsSizeAndColours) {
    // Both settings must give the same size, and plain red and blue must come through dithering
    // within the tolerance of Near.
    for (bool dither : {false, true}) {
        for (const SizeCase& c : kSizes) {
            const fs::path out = scratch_ / "page.gif";
            PdfPageImageExport::ExportPageGif(document_, out.string(), c.zoom, 0, c.region, nullptr,
                                              dither);
            EXPECT_EQ(ScratchDir::Read(out).substr(0, 6), "GIF89a");
            const Picture picture = Decode(out, "giftopnm");
            ASSERT_EQ(picture.width, c.width) << dither;
            // The GIF writer leaves out the picture's first two rows.
            ASSERT_EQ(picture.height, c.height - 2) << dither;
            EXPECT_TRUE(HasColour(picture, picture.width / 6, picture.height / 2, c.left));
            EXPECT_TRUE(HasColour(picture, picture.width * 5 / 6, picture.height / 2, c.right));
        }
    }
}

TEST_F(PageImageExportTest, AFailedExportLeavesTheEarlierFileAndNoWorkFiles) {
    const std::string earlier = "an earlier picture";
    struct Case {
        const char* what;
        std::function<void(const std::string&)> run;
    };
    const Case cases[] = {
        {"no such page",
         [&](const std::string& p) {
             // Page numbers count from 0 and the document has one page, so 5 names none.
             PdfPageImageExport::ExportPageJpeg(document_, p, 1, 5, v5r::Rect(), 72, 75);
         }},
        {"zoom 0",
         [&](const std::string& p) {
             PdfPageImageExport::ExportPageGif(document_, p, 0, 0, v5r::Rect(), nullptr, false);
         }},
        {"region off the page",
         [&](const std::string& p) {
             // The page ends at 612 by 792, so nothing of this region is left once it is cut to
             // the page.
             PdfPageImageExport::ExportPageJpeg(document_, p, 1, 0, v5r::Rect(700, 900, 10, 10), 72,
                                                75);
         }},
    };
    for (const Case& c : cases) {
        // A folder of its own, because the scratch folder already holds source.pdf and would spoil
        // the count of entries below.
        const fs::path folder = scratch_ / "out";
        fs::create_directories(folder);
        // Written anew for each case, so that one case cannot affect the check of the next.
        const fs::path out = scratch_.Write("out/page.pic", earlier);
        EXPECT_THROW(c.run(out.string()), V5R_EXCEPTION) << c.what;
        EXPECT_EQ(ScratchDir::Read(out), earlier) << c.what;
        // The one entry is the earlier picture. A temporary file left behind by the failed export
        // would make it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
            << c.what;
    }
}

TEST_F(PageImageExportTest, AnExportIntoAMissingFolderThrowsItsOwnText) {
    const fs::path out = scratch_ / "missing" / "page.jpg";
    try {
        PdfPageImageExport::ExportPageJpeg(document_, out.string(), 1, 0, v5r::Rect(), 72, 75);
        // Reached when the export returns normally. Without it the test would pass although
        // nothing was thrown.
        ADD_FAILURE() << "no exception";
    } catch (const V5R_EXCEPTION& failure) {
        EXPECT_STREQ(failure.what(), "PdfDocument::ExportPageJpeg()");
    }
    // The failed export must not have created the folder and the file on its own.
    EXPECT_FALSE(fs::exists(out));
}
