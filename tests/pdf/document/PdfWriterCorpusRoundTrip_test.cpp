// Every file of the shared corpus that opens is saved in full and by an incremental update into
// a scratch folder; a save either succeeds and the result reopens, by us and by qpdf, with the
// same page count, or it is refused with the system's exception and the file is left unchanged.
// Which of the two happens to each file is recorded in the manifest beside the tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/document/CorpusManifest.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::CorpusDir;
using varolis::testing::CorpusManifest;
using varolis::testing::RunProgram;
using varolis::testing::ScratchDir;
namespace fs = std::filesystem;

struct Tally {
    int opened = 0;
    int full = 0;
    int incremental = 0;
    int refused = 0;
};

std::int32_t PagesOf(const fs::path& file) {
    PdfDocument document;
    if (!document.Init(file.string(), true, 4)) return -1;
    return document.GetPageCount();
}

bool QpdfReads(const fs::path& file) {
    // qpdf answers 3 when it read the file with warnings (damage carried over from the source).
    int status = RunProgram({"qpdf", "--show-npages", file.string()});
    return status == 0 || status == 3;
}

std::string SaveInFull(const fs::path& source, const fs::path& folder, std::int32_t pages,
                       Tally& tally) {
    const std::string before = ScratchDir::Read(source);
    const fs::path saved = folder / "full.pdf";
    try {
        PdfDocument document;
        if (!document.Init(source.string(), true, 4)) return "full: cannot be reopened";
        document.SaveAs(saved.string(), false);
    } catch (const V5R_EXCEPTION& e) {
        ++tally.refused;
        EXPECT_EQ(ScratchDir::Read(source), before) << source;
        return std::string("full refused: ") + e.what();
    }
    ++tally.full;
    EXPECT_EQ(PagesOf(saved), pages) << source;
    EXPECT_TRUE(QpdfReads(saved)) << source;
    EXPECT_EQ(ScratchDir::Read(source), before) << source;
    return "full saved";
}

std::string SaveIncrementally(const fs::path& source, const fs::path& folder, std::int32_t pages,
                              Tally& tally) {
    const std::string before = ScratchDir::Read(source);
    const fs::path copy = folder / "incremental.pdf";
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    try {
        PdfDocument document;
        if (!document.Init(copy.string(), true, 4)) return "incremental: cannot be reopened";
        PdfDirectObj* root = document.GetTrailer().Get("/Root");
        if (root && root->GetRefObject(PdfDirectObj::kDocumentView)) {
            root->GetRefObject(PdfDirectObj::kDocumentView)->MarkDirty();
        }
        document.Save();
    } catch (const V5R_EXCEPTION& e) {
        ++tally.refused;
        EXPECT_EQ(ScratchDir::Read(copy), before) << source;
        return std::string("incremental refused: ") + e.what();
    }
    ++tally.incremental;
    const std::string after = ScratchDir::Read(copy);
    EXPECT_EQ(after.substr(0, before.size()), before) << source;
    EXPECT_EQ(PagesOf(copy), pages) << source;
    EXPECT_TRUE(QpdfReads(copy)) << source;
    return "incremental saved";
}

TEST(PdfWriterCorpusRoundTrip, EveryFileThatOpensSavesBothWays) {
    const fs::path corpus = CorpusDir() / "pdf";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus folder at " << corpus;
    CorpusManifest manifest("pdf_saving.tsv");
    Tally tally;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() != ".pdf") continue;
        const std::string name = entry.path().filename().string();
        std::int32_t pages = -1;
        try {
            pages = PagesOf(entry.path());
        } catch (const V5R_EXCEPTION&) {
            manifest.Check(name, "not opened");
            continue;
        }
        if (pages < 0) {
            manifest.Check(name, "not opened");
            continue;
        }
        ++tally.opened;
        ScratchDir scratch;
        std::string outcome = SaveInFull(entry.path(), scratch.path(), pages, tally);
        outcome += ", " + SaveIncrementally(entry.path(), scratch.path(), pages, tally);
        manifest.Check(name, outcome);
    }
    manifest.CheckAllSeen();
    std::cout << "opened " << tally.opened << ", saved in full " << tally.full
              << ", updated incrementally " << tally.incremental << ", refused " << tally.refused
              << "\n";
}

}  // namespace
