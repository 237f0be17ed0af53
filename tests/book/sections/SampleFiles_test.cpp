// Every PDF file of the sample catalogue, whichever book holds it: qpdf finds it sound, and the
// program opens it with qpdf's page count and pictures every page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "pdf/devices/PdfPageImageExport.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/Ascii.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::RunTool;
using varolis::testing::ShellQuote;

const fs::path kSample = VAROLIS_SAMPLE_DIR;

// Walks the sample folder with its subfolders and returns each PDF as a path relative to it, with
// forward slashes, so the names compare equal to the literals in the test below. The set also
// sorts them, so the order of checking does not depend on the directory walk.
std::set<std::string> SamplePdfFiles() {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(kSample)) {
        if (!entry.is_regular_file()) continue;
        // The extension is upper-cased before the comparison, so both .pdf and .PDF count.
        if (v5r::AsciiUpperCopy(entry.path().extension().string()) == ".PDF")
            files.insert(fs::relative(entry.path(), kSample).generic_string());
    }
    return files;
}

TEST(SampleFiles, EveryPdfPassesQpdfAndEveryPageIsPictured) {
    const std::set<std::string> files = SamplePdfFiles();
    // Without these known names, an empty folder would leave the loop below with nothing to do and
    // the test would pass.
    for (const char* known : {"books/yel26/yellow/yellow.pdf", "books/yel26/yellow/yellow_lin.pdf",
                              "books/WHP26/white/white.pdf"}) {
        EXPECT_TRUE(files.count(known)) << known << " is missing from the sample";
    }
    varolis::testing::ScratchDir dir;
    for (const std::string& name : files) {
        const std::string path = (kSample / name).string();
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(RunTool("qpdf --check " + ShellQuote(path) + " >/dev/null"));
        // std::stoi stops at the line end after the number and throws if the output does not start
        // with one.
        const std::int32_t pages = std::stoi(RunTool("qpdf --show-npages " + ShellQuote(path)));
        PdfDocument document;
        // A failure here returns from the whole test, so later files are not tried.
        ASSERT_TRUE(document.Init(path, false, 4));
        ASSERT_EQ(document.GetPageCount(), pages);
        for (std::int32_t index = 0; index < pages; ++index) {
            const fs::path picture = dir / ("page" + std::to_string(index) + ".jpg");
            EXPECT_NO_THROW(PdfPageImageExport::ExportPageJpeg(document, picture.string(), 0.25,
                                                               index, v5r::Rect(), 72, 75))
                << "page " << index;
            EXPECT_GT(fs::file_size(picture), 0u) << "page " << index;
        }
    }
}

}  // namespace
