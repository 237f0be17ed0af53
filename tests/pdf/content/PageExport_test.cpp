// Page exports: a single page as a PDF file (checked by qpdf and drawn by poppler like its
// source), the Flash export through a stand-in converter that checks what it is given, and
// the cleaning of labels into file names.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageExport.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace fs = std::filesystem;
using varolis::testing::PdfFixture;
using varolis::testing::RunProgram;
using varolis::testing::ScratchDir;
using varolis::testing::SourceDir;

namespace {

constexpr const char* kFontResources =
    "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
    ">> >>";
// Lies left of x = 100: the square covers 20 to 80 both ways and the text starts at x = 10. The
// region test relies on this, as both its regions start at x = 100.
constexpr const char* kRedAndText =
    "1 0 0 rg 20 20 60 60 re f BT /F1 14 Tf 10 150 Td (Left side) Tj ET\n";
// The square spans 120 to 180 both ways and the text has its baseline at y = 30, so a region can
// take one without the other.
constexpr const char* kBlueAndText =
    "0 0 1 rg 120 120 60 60 re f BT /F1 14 Tf 110 30 Td (Right) Tj ET\n";

// The /MediaBox stands on the /Pages node, so an export has to carry an inherited box over to its
// single page. Both pages use stream 5; page index 1 adds stream 6 through a /Contents array,
// which covers the second form of /Contents.
std::string TwoPages(const std::string& media) {
    PdfFixture fixture;
    fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    fixture.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox " + media + " >>");
    fixture.Add(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << " +
                       std::string(kFontResources) + " >> >>");
    fixture.Add(4, "<< /Type /Page /Parent 2 0 R /Contents [5 0 R 6 0 R] /Resources << " +
                       std::string(kFontResources) + " >> >>");
    fixture.AddStream(5, "", kRedAndText);
    fixture.AddStream(6, "", kBlueAndText);
    fixture.SetTrailer("/Root 1 0 R");
    return fixture.Build();
}

std::string OnePage(const std::string& media, const std::string& content) {
    PdfFixture fixture;
    fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    fixture.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    fixture.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox " + media +
                       " /Contents 4 0 R /Resources << " + std::string(kFontResources) + " >> >>");
    fixture.AddStream(4, "", content);
    fixture.SetTrailer("/Root 1 0 R");
    return fixture.Build();
}

// Draws one page, counted from 1, and returns the PPM bytes, or an empty string when pdftoppm
// fails. At 36 dpi a point is half a pixel, so the 200 point page gives 100 by 100 pixels. With
// -singlefile the output is named prefix.ppm without a page number. Callers assert that one
// picture is not empty, since two failed runs would compare equal.
std::string RenderPage(const fs::path& file, int page, const fs::path& prefix) {
    const std::string number = std::to_string(page);
    if (RunProgram({"pdftoppm", "-r", "36", "-cropbox", "-singlefile", "-f", number, "-l", number,
                    file.string(), prefix.string()}) != 0) {
        return "";
    }
    return ScratchDir::Read(prefix.string() + ".ppm");
}

// qpdf ends with a status other than 0 for warnings as well as errors, so a file it merely warns
// about fails too.
bool QpdfChecks(const fs::path& file) {
    return RunProgram({"qpdf", "--check", file.string()}) == 0;
}

class PageExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = scratch_.Write("source.pdf", TwoPages("[0 0 200 200]"));
        ASSERT_TRUE(document_.Init(source_.string(), false, 4));
    }

    // Declared before document_, so it is destroyed after it and the source's folder outlives the
    // open document.
    ScratchDir scratch_;
    fs::path source_;
    PdfDocument document_;
};

}  // namespace

TEST_F(PageExportTest, AnExportedPageDrawsLikeItsSource) {
    for (int index = 0; index < 2; ++index) {
        const fs::path out = scratch_ / ("page" + std::to_string(index) + ".pdf");
        // The default Rect asks for the whole page. The export holds a single page, so it is drawn
        // as page 1 while its source is page index + 1.
        PdfPageExport::ExportPagePdf(document_, out.string(), index, v5r::Rect());
        EXPECT_TRUE(QpdfChecks(out)) << index;
        const std::string exported = RenderPage(out, 1, scratch_ / "exported");
        ASSERT_FALSE(exported.empty());
        EXPECT_TRUE(exported == RenderPage(source_, index + 1, scratch_ / "source")) << index;
    }
}

TEST_F(PageExportTest, ARegionCropsThePageAndDropsWhatLiesOutside) {
    struct Case {
        // Given as x, y, width, height, while media holds two corners: (100, 0, 500, 90) reaches x
        // = 600, is cut at 200 and becomes [100 0 200 90].
        v5r::Rect region;
        const char* media;
        std::string content;
    };
    const Case cases[] = {
        {v5r::Rect(100, 100, 100, 100), "[100 100 200 200]", "0 0 1 rg 120 120 60 60 re f\n"},
        // A region beyond the page is cut to the crop box.
        {v5r::Rect(100, 0, 500, 90), "[100 0 200 90]",
         "0 0 1 rg BT /F1 14 Tf 110 30 Td (Right) Tj ET\n"},
    };
    for (const Case& c : cases) {
        const fs::path out = scratch_ / "region.pdf";
        PdfPageExport::ExportPagePdf(document_, out.string(), 1, c.region);
        EXPECT_TRUE(QpdfChecks(out));
        const fs::path expected = scratch_.Write("expected.pdf", OnePage(c.media, c.content));
        const std::string exported = RenderPage(out, 1, scratch_ / "exported");
        ASSERT_FALSE(exported.empty());
        EXPECT_TRUE(exported == RenderPage(expected, 1, scratch_ / "expected")) << c.media;
    }
}

TEST_F(PageExportTest, APageExportsItselfThroughTheDocument) {
    const v5r::Rect region(100, 100, 100, 100);
    const fs::path fromDocument = scratch_ / "document.pdf";
    PdfPageExport::ExportPagePdf(document_, fromDocument.string(), 1, region);
    const fs::path fromPage = scratch_ / "page.pdf";
    document_.GetPage(1)->ExportPdf(fromPage.string(), region);
    EXPECT_TRUE(QpdfChecks(fromPage));
    const std::string exported = RenderPage(fromPage, 1, scratch_ / "page");
    ASSERT_FALSE(exported.empty());
    EXPECT_TRUE(exported == RenderPage(fromDocument, 1, scratch_ / "document"));
}

// The null document given to Init makes the page a loose one, and the three calls must then throw.
// The relative name never.pdf would show up in the working directory if the export had created its
// file before refusing.
TEST(PageExportLoosePage, APageOutsideADocumentRefusesToExport) {
    PdfDirectObj dictionary(std::string_view("<< /MediaBox [0 0 10 10] /Contents [] >>"));
    PdfPage page;
    page.Init(PdfPage::Form::kStore, nullptr, &dictionary, 0);
    EXPECT_THROW(page.ExportPdf("never.pdf", v5r::Rect()), V5R_EXCEPTION);
    EXPECT_THROW(page.ExportJpeg("never.jpg", 1, v5r::Rect(), -1, 75), V5R_EXCEPTION);
    EXPECT_THROW(page.SetRotate(90), V5R_EXCEPTION);
    EXPECT_FALSE(std::filesystem::exists("never.pdf"));
}

namespace {

// The Flash export with the stand-in converter, which logs its arguments.
class SwfExport : public PageExportTest {
protected:
    void SetUp() override {
        PageExportTest::SetUp();
        log_ = scratch_ / "converter.log";
        out_ = scratch_ / "out" / "page.swf";
        // The export writes into a folder of its own, apart from the source and the log, so
        // FolderFiles shows just what the export left there.
        fs::create_directory(scratch_ / "out");
        setenv("VAROLIS_STAND_IN_LOG", log_.c_str(), 1);
        PdfPageExport::SetSwfConverter(
            (SourceDir() / "tests/pdf/content/stand_in_pdf2swf").string());
    }
    void TearDown() override {
        // Converter, time limit and environment belong to the whole process, not to the fixture.
        // Without this reset a later test would inherit, for example, the 500 ms limit of the
        // hanging case.
        PdfPageExport::SetSwfConverter(PdfPageExport::kDefaultSwfConverter);
        PdfPageExport::SetSwfConverterTimeLimit(std::chrono::minutes(10));
        unsetenv("VAROLIS_STAND_IN_MODE");
        unsetenv("VAROLIS_STAND_IN_LOG");
    }

    // Exports page index 0 whole. A quality of 0 makes the exporter run the converter twice, at 75
    // and at 25; a value such as 40 gives a single run.
    bool Export(const char* mode, std::int32_t quality, std::string& errors) {
        setenv("VAROLIS_STAND_IN_MODE", mode, 1);
        return PdfPageExport::ExportPageSwf(document_, out_.string(), 0, v5r::Rect(), quality,
                                            false, &errors);
    }

    // The log has one argument to a line. Each piece up to a newline becomes an entry, and text
    // after the last newline is dropped.
    std::vector<std::string> LoggedArguments() const {
        std::vector<std::string> lines;
        std::string text = ScratchDir::Read(log_);
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }

    // Only the export's own file is left in its folder.
    std::vector<std::string> FolderFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out_.parent_path()))
            names.push_back(entry.path().filename());
        return names;
    }

    fs::path log_;
    fs::path out_;
};

}  // namespace

TEST_F(SwfExport, TheConverterGetsItsArgumentsAndTheSmallerFileIsKept) {
    std::string errors;
    ASSERT_TRUE(Export("ok", 0, errors)) << errors;
    EXPECT_EQ(errors, "");
    const std::vector<std::string> lines = LoggedArguments();
    // Six arguments a run: -z, -s, the quality, a file, -o and the output. The second run starts
    // at index 6, which puts its quality at 8 and its file at 9.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "-z");
    EXPECT_EQ(lines[1], "-s");
    EXPECT_EQ(lines[2], "jpegquality=75");
    EXPECT_EQ(lines[4], "-o");
    EXPECT_EQ(lines[8], "jpegquality=25");
    EXPECT_EQ(lines[3], lines[9]);
    EXPECT_EQ(fs::path(lines[3]).parent_path(), out_.parent_path());
    EXPECT_EQ(fs::file_size(out_), 250u);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"page.swf"});
}

TEST_F(SwfExport, APageConvertsItselfWithItsIndex) {
    setenv("VAROLIS_STAND_IN_MODE", "ok", 1);
    EXPECT_TRUE(document_.GetPage(0)->ExportSwf(out_.string(), v5r::Rect(), 40, false));
    EXPECT_EQ(LoggedArguments().size(), 6u);
    EXPECT_EQ(fs::file_size(out_), 400u);
}

TEST_F(SwfExport, AGivenQualityRunsOnce) {
    std::string errors;
    ASSERT_TRUE(Export("ok", 40, errors)) << errors;
    EXPECT_EQ(LoggedArguments().size(), 6u);
    EXPECT_EQ(fs::file_size(out_), 400u);
}

TEST_F(SwfExport, AFailedRunKeepsTheEarlierFile) {
    struct Case {
        const char* mode;
        const char* error;
    };
    const Case cases[] = {
        {"fail", " ended with status 3"},
        {"empty", " wrote no output."},
        {"silent", " wrote no output."},
    };
    for (const Case& c : cases) {
        scratch_.Write("out/page.swf", "an earlier good file");
        std::string errors;
        EXPECT_FALSE(Export(c.mode, 0, errors)) << c.mode;
        EXPECT_NE(errors.find(c.error), std::string::npos) << c.mode << ": " << errors;
        EXPECT_EQ(ScratchDir::Read(out_), "an earlier good file") << c.mode;
        EXPECT_EQ(FolderFiles(), std::vector<std::string>{"page.swf"}) << c.mode;
    }
}

// A converter that never finishes is stopped at its time limit and the page fails.
TEST_F(SwfExport, AConverterThatHangsIsStoppedAndKeepsTheEarlierFile) {
    PdfPageExport::SetSwfConverterTimeLimit(std::chrono::milliseconds(500));
    scratch_.Write("out/page.swf", "an earlier good file");
    std::string errors;
    EXPECT_FALSE(Export("hang", 0, errors));
    EXPECT_NE(errors.find(" did not finish within 500 ms and was stopped."), std::string::npos)
        << errors;
    EXPECT_EQ(ScratchDir::Read(out_), "an earlier good file");
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"page.swf"});
}

TEST_F(SwfExport, AMissingConverterIsReportedAndLeavesNothingBehind) {
    const std::string missing = (scratch_ / "no" / "pdf2swf").string();
    // Covers a path in a folder that does not exist and a bare name without a folder. Both must
    // give the same message and start nothing, which the absent log confirms.
    for (const std::string& program : {missing, std::string("varolis-no-such-pdf2swf")}) {
        PdfPageExport::SetSwfConverter(program);
        std::string errors;
        EXPECT_FALSE(Export("ok", 0, errors));
        EXPECT_EQ(errors, program + " not found.\n");
        EXPECT_TRUE(FolderFiles().empty());
        EXPECT_FALSE(fs::exists(log_));
    }
}

TEST(PageExportFileNames, LabelsBecomeOneComponentInsideTheFolder) {
    struct Case {
        const char* label;
        const char* name;
    };
    // Leading dots and spaces are dropped, and each separator, control character or reserved sign
    // becomes one underscore: "../../etc/passwd" loses its first two dots and turns into
    // "_.._etc_passwd". When nothing is left, as for "..", the name is "_".
    const Case cases[] = {
        {"A-12", "A-12"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..", "_"},
        {"", "_"},
        {"a/b\\c:d", "a_b_c_d"},
        {"line\nbreak\t", "line_break_"},
        {" .hidden", "hidden"},
        {"Title *?<>|\"", "Title ______"},
        {"/abs", "_abs"},
    };
    const fs::path folder = "/export/here";
    for (const Case& c : cases) {
        EXPECT_EQ(PdfPageExport::CleanFileName(c.label), c.name) << c.label;
        const fs::path file = PdfPageExport::ExportFilePath(folder, c.label, ".pdf");
        EXPECT_EQ(file.parent_path(), folder) << c.label;
        EXPECT_EQ(file.filename().string(), std::string(c.name) + ".pdf") << c.label;
    }
    // An extension holding separators must not move the file: appended as it stands, it would make
    // the last component y.
    EXPECT_EQ(PdfPageExport::ExportFilePath(folder, "x", "/../y").filename(), "x");
    const std::string longLabel(300, 'e');
    EXPECT_EQ(PdfPageExport::CleanFileName(longLabel).size(), 200u);
    std::string accented;
    // Each pass adds one two-byte character, 300 bytes in all. The limit of 200 bytes must not
    // split a character: after the leading x, 99 of them reach 199 bytes and a hundredth would
    // reach 201, so the name stops at 199.
    for (int i = 0; i < 150; ++i) accented += "\xc3\xa9";
    EXPECT_EQ(PdfPageExport::CleanFileName(accented).size(), 200u);
    EXPECT_EQ(PdfPageExport::CleanFileName("x" + accented).size(), 199u);
}
