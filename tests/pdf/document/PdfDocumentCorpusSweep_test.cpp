// Every file of the shared corpus opens and has its page count read, or fails with the
// program's own exception; then every object its cross-reference table lists is fetched and
// every page dictionary is walked to.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/ScratchDir.h"

namespace {

struct Counts {
    int files = 0;
    int opened = 0;
    int linearized = 0;
    long long pages = 0;
    int objects = 0;
    int objectsRefused = 0;
    int pagesWalked = 0;
    int pagesRefused = 0;
    std::map<std::string, int> refused;
};

void SweepObjects(PdfDocument& document, Counts& counts) {
    PdfXrefTable& table = document.GetXrefTable();
    std::int32_t entries = table.GetEntryCount();
    for (std::int32_t n = 1; n < entries; ++n) {
        if (table.IsFree(n)) continue;
        try {
            PdfDirectObj* object = table.FetchObject(n, 0);
            if (object && object->GetKind() == PdfDirectObj::kStream) object->GetStream();
            ++counts.objects;
        } catch (const V5R_EXCEPTION&) {
            ++counts.objectsRefused;
        }
        table.UnloadUnusedObjects();
    }
}

void SweepPages(PdfDocument& document, std::int32_t pageCount, Counts& counts) {
    for (std::int32_t i = 0; i < std::min(pageCount, 2000); ++i) {
        try {
            document.GetPageObj(i);
            ++counts.pagesWalked;
        } catch (const V5R_EXCEPTION&) {
            ++counts.pagesRefused;
        }
    }
}

TEST(PdfDocumentCorpusSweep, EveryFileOpensOrFailsWithTheProgramsOwnException) {
    std::filesystem::path corpus = varolis::testing::CorpusDir();
    std::filesystem::path folder = corpus / "pdf";
    if (corpus.empty() || !std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no corpus at " << folder;
    }
    Counts counts;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        ++counts.files;
        PdfDocument document;
        try {
            if (!document.Init(entry.path().string(), false, 4)) {
                ++counts.refused["cannot be opened"];
                continue;
            }
            std::int32_t pages = document.GetPageCount();
            ++counts.opened;
            counts.pages += pages;
            if (document.IsLinearized()) ++counts.linearized;
            SweepPages(document, pages, counts);
            SweepObjects(document, counts);
        } catch (const V5R_EXCEPTION& e) {
            ++counts.refused[e.what()];
        }
    }
    EXPECT_GT(counts.opened, 0);
    std::cout << "files " << counts.files << ", opened " << counts.opened << " (linearised "
              << counts.linearized << "), pages counted " << counts.pages << ", pages walked "
              << counts.pagesWalked << " (refused " << counts.pagesRefused << "), objects read "
              << counts.objects << " (refused " << counts.objectsRefused << ")\n";
    for (const auto& [text, n] : counts.refused)
        std::cout << "  not opened " << n << ": " << text << "\n";
}

}  // namespace
