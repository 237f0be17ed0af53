// Exports of a PDF section to JPEG pictures: their size, resolution and quality as identify
// (ImageMagick) reads them, their likeness to poppler's picture of the page, the names the
// worker gives them (counters, headings of the naming index made into one file-name
// component, free names beside earlier files), failures reported and not taken for success,
// and a cancel from another thread that keeps the finished pictures.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/ImagePDF.h"
#include "book/sections/Index.h"
#include "book/sections/SectionPDF.h"
#include "support/core/TaskProgress.h"
#include "support/core/V5R_Exception.h"
#include "tests/book/sections/ExportFixtures.h"
#include "tests/book/sections/SectionFixtures.h"
#include "tests/pdf/devices/PictureCompare.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
namespace pictures = raster_testing::pictures;
using varolis::testing::RunProgram;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;
using namespace varolis::testing::exports;

// An index whose entries are the given texts, in order.
class HeadingIndex : public Kv::Index {
public:
    HeadingIndex(std::vector<std::string> headings, std::int32_t role)
        : Index("Headings", role, 4, "enu"), headings_(std::move(headings)) {}
    std::int32_t GetKind() const override { return kOutline; }
    void Unload() override {}
    std::vector<Kv::IndexHit> FindMatches(std::string&, bool*, bool*) override { return {}; }
    Kv::IndexHit FirstEntry() override {
        position_ = 0;
        SetAtEnd(headings_.empty());
        return Kv::IndexHit(1);
    }
    Kv::IndexHit NextEntry() override {
        ++position_;
        SetAtEnd(position_ >= headings_.size());
        return Kv::IndexHit(static_cast<std::int32_t>(position_) + 1);
    }
    std::string GetHitText(const Kv::IndexHit& hit) override {
        return headings_.at(static_cast<std::size_t>(hit.GetEntry()) - 1);
    }
    Kv::PageLocation GetHitTarget(const Kv::IndexHit&) override { return {}; }

private:
    std::vector<std::string> headings_;
    std::size_t position_ = 0;
};

// Pages of the sizes that choose the zoom: 2 for narrow pages, about 1200 pixels wide for
// Letter, 2400 pixels for a page wider than 1200 units.
const std::vector<PageSize> kSizes = {{300, 400}, {612, 792}, {1500, 300}, {1200, 200}};
// The section's pages are small, drawn at zoom 2.
constexpr int kSectionPages = 8;
const PageSize kSmall = {100, 120};
const char* const kSmallIdentified = "200 240 150 150 PixelsPerInch 75";

class SectionJpegExportTest : public ::testing::Test {
protected:
    SectionJpegExportTest() : book_("Test Book", (dir_ / "B105").string(), true) {
        fs::create_directories(dir_ / "B105");
        fs::create_directories(dir_ / "out");
        dir_.Write("B105/s01.pdf", PatternPdf(std::vector<PageSize>(kSectionPages, kSmall)));
        dir_.Write("B105/sizes.pdf", PatternPdf(kSizes));
        dir_.Write("B105/threads.pdf", varolis::testing::ThreadedSectionPdf());
    }

    void SetUp() override {
        VAROLIS_REQUIRE_PROGRAMS("identify", "djpeg", "pdftoppm");
    }

    std::unique_ptr<Kv::SectionPDF> Section(const std::string& file = "s01.pdf") {
        return std::make_unique<Kv::SectionPDF>("Yellow", 4, &book_,
                                                (dir_ / "B105" / file).string(), file, 0, false);
    }

    std::string Out(const std::string& name) const { return (dir_ / "out" / name).string(); }

    std::set<std::string> OutFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Width, height, resolution, its unit and the quality as ImageMagick reads them.
    static std::string Identify(const std::string& file) {
        return RunTool("identify -format '%w %h %x %y %U %Q' " + ShellQuote(file));
    }

    static std::vector<std::string> Messages(v5r::TaskProgress& progress) {
        std::vector<std::string> lines;
        for (std::string line; progress.PopMessage(line);) lines.push_back(line);
        return lines;
    }

    ScratchDir dir_;
    Kv::Book book_;
};

// A binary P6 file.
pictures::Picture ReadPpm(const std::string& file) {
    const std::string bytes = ScratchDir::Read(file);
    int width = 0, height = 0, fields = 0;
    std::sscanf(bytes.c_str(), "P6 %d %d 255", &width, &height);
    std::size_t at = 0;
    while (fields < 4 && at < bytes.size()) {
        if (bytes[at] == '\n' || bytes[at] == ' ') ++fields;
        ++at;
    }
    const std::vector<std::uint8_t> rgb(bytes.begin() + static_cast<long>(at), bytes.end());
    if (rgb.size() != static_cast<std::size_t>(width) * height * 3) return {};
    return pictures::Crop(rgb, width, width, height);
}

TEST_F(SectionJpegExportTest, PicturesHaveTheSizeResolutionAndQualityOfTheirPages) {
    const struct {
        int page;
        const char* identified;
    } cases[] = {
        // 300 units wide: zoom 2, not 4.
        {0, "600 800 150 150 PixelsPerInch 75"},
        // Letter: zoom 1200 / 612.
        {1, "1200 1553 150 150 PixelsPerInch 75"},
        // 1500 units wide: zoom 1.6.
        {2, "2400 480 150 150 PixelsPerInch 75"},
        // 1200 units wide: zoom 1.
        {3, "1200 200 150 150 PixelsPerInch 75"},
    };
    auto section = Section("sizes.pdf");
    for (const auto& c : cases) {
        const std::string path = Out("page" + std::to_string(c.page));
        EXPECT_TRUE(section->ExportPageJpeg(c.page, path, "")) << c.page;
        EXPECT_EQ(Identify(path + ".jpg"), c.identified) << c.page;
    }
}

TEST_F(SectionJpegExportTest, APictureLooksLikePopplersPictureOfThePage) {
    ASSERT_TRUE(Section("sizes.pdf")->ExportPageJpeg(0, Out("ours.JPG"), ""));
    ASSERT_EQ(RunProgram({"djpeg", "-pnm", "-outfile", Out("ours.ppm"), Out("ours.JPG")}), 0);
    ASSERT_EQ(RunProgram({"pdftoppm", "-r", "144", "-f", "1", "-l", "1", "-singlefile",
                          (dir_ / "B105/sizes.pdf").string(), Out("poppler")}),
              0);
    const pictures::Picture ours = ReadPpm(Out("ours.ppm"));
    const pictures::Picture theirs = ReadPpm(Out("poppler.ppm"));
    ASSERT_EQ(ours.width, 600);
    ASSERT_EQ(theirs.width, ours.width);
    ASSERT_EQ(theirs.height, ours.height);
    const pictures::Difference d = pictures::Compare(ours, theirs);
    EXPECT_LT(d.meanChannel, 4.0);
    EXPECT_LT(d.farShare, 0.005);
}

TEST_F(SectionJpegExportTest, PicturesAreCountedAndNeverReplaceEarlierOnes) {
    auto section = Section();
    EXPECT_TRUE(section->ExportPageRangeJpeg(4, 6, Out("page.jpg"), ""));
    EXPECT_EQ(OutFiles(), (std::set<std::string>{"page 1.jpg", "page 2.jpg", "page 3.jpg"}));
    const std::string first = ScratchDir::Read(Out("page 1.jpg"));
    EXPECT_TRUE(section->ExportPageRangeJpeg(4, 6, Out("page.jpg"), ""));
    EXPECT_EQ(OutFiles(), (std::set<std::string>{"page 1.jpg", "page 2.jpg", "page 3.jpg",
                                                 "page 1-1.jpg", "page 2-1.jpg", "page 3-1.jpg"}));
    EXPECT_EQ(ScratchDir::Read(Out("page 1.jpg")), first);
    // Every page of the section, without a cover.
    EXPECT_TRUE(section->ExportAllPagesJpeg(Out("all.jpeg")));
    for (int n = 1; n <= kSectionPages; ++n) {
        EXPECT_TRUE(OutFiles().count("all.jpeg " + std::to_string(n) + ".jpg")) << n;
    }
}

TEST_F(SectionJpegExportTest, HeadingsNameThePicturesInsideTheExportFolder) {
    auto section = Section();
    section->AddIndex(std::make_unique<HeadingIndex>(std::vector<std::string>{"Skipped"}, 1));
    section->AddIndex(std::make_unique<HeadingIndex>(
        std::vector<std::string>{"Plumbers", "Roofers", "../../escape", "a/b:c*?", "Roofers"}, 5));
    EXPECT_TRUE(section->ExportPagesJpeg({4, 5, 6, 7, 0, 1}, Out("p"), ""));
    EXPECT_EQ(OutFiles(),
              (std::set<std::string>{"p-Plumbers.jpg", "p-Roofers.jpg", "p-_.._escape.jpg",
                                     "p-a_b_c__.jpg", "p-Roofers-1.jpg", "p 6.jpg"}));
    // Nothing was written beside the export folder.
    std::set<std::string> top;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        top.insert(entry.path().filename().string());
    }
    EXPECT_EQ(top, (std::set<std::string>{"B105", "out"}));
}

// Four small pages; pages 1 and 2 carry the notes that pair them into a spread.
std::string SpreadPdf() {
    varolis::testing::PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [10 0 R 12 0 R 14 0 R 16 0 R] /Count 4 >>");
    const char* notes[] = {"", "/Annots [20 0 R]", "/Annots [21 0 R]", ""};
    for (int i = 0; i < 4; ++i) {
        f.Add(10 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 120] " +
                              std::string(notes[i]) + " /Contents " + std::to_string(11 + 2 * i) +
                              " 0 R >>");
        f.AddStream(11 + 2 * i, "", PageDrawing(i));
    }
    f.Add(20, "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /T (LEFT) >>");
    f.Add(21, "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /T (RIGHT) >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

TEST_F(SectionJpegExportTest, ASpreadIsOnePictureThatCoversBothItsPages) {
    dir_.Write("B105/spread.pdf", SpreadPdf());
    auto section = Section("spread.pdf");
    EXPECT_TRUE(section->ExportPagesJpeg({0, 1, 2, 3}, Out("s"), ""));
    EXPECT_EQ(OutFiles(), (std::set<std::string>{"s 1.jpg", "s 2.jpg", "s 3.jpg"}));
    EXPECT_EQ(Identify(Out("s 2.jpg")), "400 240 150 150 PixelsPerInch 75");
    EXPECT_EQ(Identify(Out("s 3.jpg")), kSmallIdentified);
    // A list that starts at the spread's right page skips nothing.
    EXPECT_TRUE(section->ExportPagesJpeg({2, 3}, Out("r"), ""));
    EXPECT_EQ(OutFiles().count("r 1.jpg") + OutFiles().count("r 2.jpg"), 2u);
}

TEST_F(SectionJpegExportTest, FailedPicturesAreReportedAndTheOthersWritten) {
    auto section = Section("threads.pdf");
    auto progress = std::make_shared<v5r::TaskProgress>();
    // Page 3 has a crop box of zero width: there is nothing to draw.
    EXPECT_FALSE(section->ExportPagesJpeg({2, 3}, Out("t"), "", progress));
    EXPECT_EQ(OutFiles(), std::set<std::string>{"t 1.jpg"});
    EXPECT_EQ(Messages(*progress),
              (std::vector<std::string>{"BAD RENDER: Render failed for page index 3",
                                        "PdfDocument::ExportPageJpeg()"}));
    // A folder that does not exist.
    EXPECT_FALSE(section->ExportPagesJpeg({1}, Out("missing/t"), "", progress));
    EXPECT_EQ(Messages(*progress),
              (std::vector<std::string>{"BAD RENDER: Render failed for page index 1",
                                        "PdfDocument::ExportPageJpeg()"}));
    EXPECT_FALSE(section->ExportPageJpeg(1, Out("missing/one"), ""));
    // A page that is not in the section.
    EXPECT_FALSE(section->ExportPageJpeg(4, Out("none"), ""));
    EXPECT_EQ(OutFiles(), std::set<std::string>{"t 1.jpg"});
}

TEST_F(SectionJpegExportTest, TheCoverIsWrittenFirstWhenACoverPathIsGiven) {
    // The cover is pictured by its own width: zoom 2 for 300 units.
    dir_.Write("B105/cover.pdf", PatternPdf({{300, 150}}, 100));
    auto images = std::make_shared<Kv::BookImages>();
    images->cover = std::make_shared<Kv::ImagePDF>((dir_ / "B105/cover.pdf").string(), "c");
    book_.SetImages(images);
    auto section = Section();
    EXPECT_TRUE(section->ExportPageJpeg(0, Out("page"), Out("cover.txt")));
    EXPECT_EQ(Identify(Out("cover.txt.jpg")), "600 300 150 150 PixelsPerInch 75");
    EXPECT_EQ(Identify(Out("page.jpg")), kSmallIdentified);
    EXPECT_TRUE(section->ExportPagesJpeg({0}, Out("pages"), Out("cover2.jpg")));
    EXPECT_EQ(OutFiles(),
              (std::set<std::string>{"cover.txt.jpg", "page.jpg", "cover2.jpg", "pages 1.jpg"}));
    // Without a cover path, or without a cover, nothing more.
    section->ExportCoverImage("");
    book_.SetImages(std::make_shared<Kv::BookImages>());
    section->ExportCoverImage(Out("cover3"));
    EXPECT_EQ(OutFiles().size(), 4u);
}

TEST_F(SectionJpegExportTest, ACancelFromAnotherThreadKeepsTheFinishedPictures) {
    auto section = Section();
    auto progress = std::make_shared<v5r::TaskProgress>();
    progress->SetRunning(true);
    std::atomic<bool> ended = false;
    std::thread watcher([progress, &ended] {
        // The export reports "1 of 8 Pages" when its first picture is done.
        while (!ended) {
            const std::string status = progress->GetStatusText();
            if (!status.empty() && status != "0 of 8 Pages") {
                progress->RequestCancel();
                return;
            }
            std::this_thread::yield();
        }
    });
    bool aborted = false;
    try {
        section->ExportPagesJpeg({4, 5, 6, 7, 4, 5, 6, 7}, Out("c"), "", progress);
    } catch (const v5r::AbortException&) {
        aborted = true;
    }
    ended = true;
    watcher.join();
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(progress->IsRunning());
    // The export stopped between pictures: every file there is a whole picture, and no work
    // file is left.
    const std::set<std::string> files = OutFiles();
    EXPECT_GE(files.size(), 2u);
    EXPECT_LT(files.size(), 8u);
    for (const std::string& name : files) {
        EXPECT_EQ(name.substr(0, 2), "c ") << name;
        EXPECT_EQ(Identify(Out(name)), kSmallIdentified) << name;
    }
}

}  // namespace
