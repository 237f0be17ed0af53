// Exports of a PDF section to JPEG pictures: their size, resolution and quality as identify
// (ImageMagick) reads them, their likeness to poppler's picture of the page, the names the
// worker gives them (counters, headings of the naming index made into one file-name
// component, free names beside earlier files), failures reported and not taken for success,
// and a cancel from another thread that keeps the finished pictures. Exports of several pages
// draw them on threads: their files are the bytes the caller's thread alone writes.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/ImagePDF.h"
#include "book/sections/Index.h"
#include "book/sections/PageJpegWorkers.h"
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

// The threads of this process now.
int ProcessThreads() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return 0;
}

// The threads of this process once those above `expected` are gone, within a deadline: a joined
// thread has ended, but the system may list it a moment longer while it lets it go.
int ProcessThreadsSettlingTo(int expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int threads = ProcessThreads();
    while (threads > expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        threads = ProcessThreads();
    }
    return threads;
}

// The most threads the process had while work ran, counted by a thread of its own.
int MostThreadsDuring(const std::function<void()>& work) {
    std::atomic<bool> ended = false;
    std::atomic<int> most = 0;
    std::thread counter([&] {
        while (!ended) {
            most = std::max(most.load(), ProcessThreads());
            std::this_thread::yield();
        }
    });
    work();
    ended = true;
    counter.join();
    return most;
}

// Keeps the calling thread on one processor while it lives, so exports draw on it alone.
class OneProcessor {
public:
    OneProcessor() {
        sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &saved_)) continue;
            CPU_SET(cpu, &one);
            break;
        }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneProcessor() { sched_setaffinity(0, sizeof saved_, &saved_); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t saved_{};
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
    std::atomic<int> most = 0;
    const int before = ProcessThreads();
    std::thread watcher([progress, &ended, &most] {
        // The export reports "1 of 8 Pages" when its first picture is done.
        while (!ended) {
            most = std::max(most.load(), ProcessThreads());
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
    // The pages were drawn on threads (the watcher and at least two more), all ended now.
    EXPECT_GE(most, before + 3);
    EXPECT_EQ(ProcessThreadsSettlingTo(before), before);
    // The export stopped between pictures: the files there are the first pictures of the list,
    // each whole, and no work file is left.
    const std::set<std::string> files = OutFiles();
    EXPECT_GE(files.size(), 2u);
    EXPECT_LT(files.size(), 8u);
    std::set<std::string> first;
    for (std::size_t n = 1; n <= files.size(); ++n) first.insert("c " + std::to_string(n) + ".jpg");
    EXPECT_EQ(files, first);
    for (const std::string& name : files) {
        EXPECT_EQ(Identify(Out(name)), kSmallIdentified) << name;
    }
}

// Directory pages made by ghostscript: lines of Helvetica listings, a small colour picture
// and a red box, each page its own text and picture.
void MakeDirectoryPdf(const fs::path& target, int pages) {
    const std::string made = target.string() + ".gs.pdf";
    RunTool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -g1200x1400 -o " + ShellQuote(made) +
            " -c " +
            ShellQuote("1 1 " + std::to_string(pages) +
                       " { /n exch def /Helvetica findfont 9 scalefont setfont "
                       "0 1 12 { /r exch def 10 120 r 8 mul sub moveto "
                       "(JONES Ann ) show n 10 string cvs show ( Elm St .... 555-01) show "
                       "r 10 string cvs show } for "
                       "/img 192 string def 0 1 191 { img exch dup n mul 37 mul 256 mod put } for "
                       "gsave 20 100 translate 30 30 scale 8 8 8 [8 0 0 -8 0 8] {img} false 3 "
                       "colorimage grestore 0.8 0.1 0.1 setrgbcolor 60 100 40 30 rectfill "
                       "showpage } for"));
    RunTool("qpdf --object-streams=disable " + ShellQuote(made) + " " +
            ShellQuote(target.string()));
    fs::remove(made);
}

// Pages that draw with what several threads share: a standard font that is not embedded (a
// substitute face), a spot colour through a function, an Indexed picture and a shading.
std::string MixedPdf(int pages) {
    varolis::testing::PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int n = 0; n < pages; ++n) kids += std::to_string(10 + 2 * n) + " 0 R ";
    f.Add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    f.Add(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.Add(4,
          "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
          "/C1 [0 1 1 0] /N 1 >>]");
    f.AddStream(5,
                "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
                "/ColorSpace [/Indexed /DeviceRGB 1 <FF0000 0000FF>]",
                std::string("\x00\x01\x01\x00", 4));
    f.Add(6,
          "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] /Function << "
          "/FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0.5 1] /N 1 >> >>");
    for (int n = 0; n < pages; ++n) {
        f.Add(10 + 2 * n,
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 150] /Resources << /Font << "
              "/F1 3 0 R >> /ColorSpace << /CS0 4 0 R >> /XObject << /Im1 5 0 R >> /Shading << "
              "/Sh1 6 0 R >> >> /Contents " +
                  std::to_string(11 + 2 * n) + " 0 R >>");
        const std::string tint = std::to_string(0.1 + 0.15 * n).substr(0, 4);
        f.AddStream(11 + 2 * n, "",
                    "q 0 0 200 40 re W n /Sh1 sh Q /CS0 cs " + tint +
                        " scn 10 50 60 20 re f q 40 0 0 30 120 50 cm /Im1 Do Q BT /F1 " +
                        std::to_string(12 + 2 * n) + " Tf 10 110 Td (Plumbers 555-01" +
                        std::to_string(n) + ") Tj ET");
    }
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

// The files of a folder and their bytes.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = ScratchDir::Read(entry.path().string());
    }
    return files;
}

TEST_F(SectionJpegExportTest, ThreadsWriteTheBytesAndNamesOfTheCallersThreadAlone) {
    VAROLIS_REQUIRE_PROGRAMS("gs", "qpdf");
    ASSERT_GE(Kv::PageJpegWorkers::ThreadCount(6), 2u) << "threads need two processors";
    MakeDirectoryPdf(dir_ / "B105" / "listings.pdf", 6);
    dir_.Write("B105/spread.pdf", SpreadPdf());
    dir_.Write("B105/mixed.pdf", MixedPdf(6));
    const struct {
        const char* file;
        std::vector<std::int32_t> pages;
        std::vector<std::string> headings;
        bool allWritten;
        std::size_t files;
    } cases[] = {
        // Headings name the first pictures (a repeated one and one taken by an earlier file
        // get "-1"), counters the rest.
        {"listings.pdf", {0, 1, 2, 3, 4, 5}, {"Plumbers", "Roofers", "Plumbers"}, true, 7},
        // Page 9 is not in the section: no picture, and the export says so.
        {"listings.pdf", {5, 4, 3, 3, 9, 0}, {}, false, 6},
        // Pages 1 and 2 are a spread: one picture covers both.
        {"spread.pdf", {0, 1, 2, 3, 2, 3}, {}, true, 6},
        {"mixed.pdf", {0, 1, 2, 3, 4, 5}, {}, true, 7},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "case" + std::to_string(n++);
        std::map<std::string, std::string> written[2];
        for (const bool threads : {false, true}) {
            const fs::path folder = dir_ / (threads ? "many" : "one") / name;
            fs::create_directories(folder);
            dir_.Write((fs::path(threads ? "many" : "one") / name / "x-Roofers.jpg").string(),
                       "earlier");
            auto section = Section(c.file);
            section->AddIndex(std::make_unique<HeadingIndex>(c.headings, 5));
            auto progress = std::make_shared<v5r::TaskProgress>();
            bool allWritten = false;
            const int before = ProcessThreads();
            const auto work = [&] {
                allWritten =
                    section->ExportPagesJpeg(c.pages, (folder / "x").string(), "", progress);
            };
            if (threads) {
                EXPECT_GE(MostThreadsDuring(work), before + 3) << name;
            } else {
                const OneProcessor one;
                EXPECT_LE(MostThreadsDuring(work), before + 1) << name;
            }
            EXPECT_EQ(ProcessThreadsSettlingTo(before), before) << name;
            EXPECT_EQ(allWritten, c.allWritten) << name;
            EXPECT_EQ(progress->GetStatusText(), std::to_string(c.pages.size()) + " of " +
                                                     std::to_string(c.pages.size()) + " Pages")
                << name;
            written[threads] = FolderFiles(folder);
        }
        EXPECT_EQ(written[0].size(), c.files) << name;
        EXPECT_TRUE(written[0] == written[1]) << name;
    }
    EXPECT_EQ(FolderFiles(dir_ / "many" / "case0").count("x-Roofers-1.jpg"), 1u);
    EXPECT_EQ(FolderFiles(dir_ / "many" / "case0").count("x-Plumbers-1.jpg"), 1u);
}

TEST_F(SectionJpegExportTest, FailuresOnThreadsAreReportedInTheOrderOfTheList) {
    // Page 3 draws nothing (a crop box of zero width); page 9 is not in the section.
    const std::vector<std::int32_t> pages = {3, 2, 3, 9, 2, 0};
    for (const bool threads : {false, true}) {
        const std::string stem = threads ? "many" : "one";
        auto progress = std::make_shared<v5r::TaskProgress>();
        auto section = Section("threads.pdf");
        bool allWritten = true;
        {
            std::optional<OneProcessor> one;
            if (!threads) one.emplace();
            allWritten = section->ExportPagesJpeg(pages, Out(stem), "", progress);
        }
        EXPECT_FALSE(allWritten);
        EXPECT_EQ(
            Messages(*progress),
            (std::vector<std::string>{
                "BAD RENDER: Render failed for page index 3", "PdfDocument::ExportPageJpeg()",
                "BAD RENDER: Render failed for page index 3", "PdfDocument::ExportPageJpeg()"}))
            << stem;
    }
    EXPECT_EQ(OutFiles(), (std::set<std::string>{"one 2.jpg", "one 5.jpg", "one 6.jpg",
                                                 "many 2.jpg", "many 5.jpg", "many 6.jpg"}));
    EXPECT_TRUE(ScratchDir::Read(Out("one 2.jpg")) == ScratchDir::Read(Out("many 2.jpg")));
    EXPECT_TRUE(ScratchDir::Read(Out("one 6.jpg")) == ScratchDir::Read(Out("many 6.jpg")));
}

TEST_F(SectionJpegExportTest, AnEditedDocumentIsPicturedAsItStandsInMemory) {
    // The file no longer holds the document's pages, so no copy of it may draw them.
    dir_.Write("B105/extra.pdf", PatternPdf({kSmall}, 20));
    auto extra = Section("extra.pdf");
    ASSERT_TRUE(extra->ExportPageJpeg(0, Out("alone"), ""));
    auto section = Section();
    section->DeletePage(0);
    section->AppendPage(extra->GetPdfDocument(false)->GetPage(0), "Extra");
    EXPECT_TRUE(section->ExportAllPagesJpeg(Out("e")));
    EXPECT_EQ(OutFiles().size(), static_cast<std::size_t>(kSectionPages) + 1);
    EXPECT_TRUE(ScratchDir::Read(Out("e 8.jpg")) == ScratchDir::Read(Out("alone.jpg")));
    ASSERT_TRUE(Section()->ExportPageJpeg(1, Out("second"), ""));
    EXPECT_TRUE(ScratchDir::Read(Out("e 1.jpg")) == ScratchDir::Read(Out("second.jpg")));
}

}  // namespace
