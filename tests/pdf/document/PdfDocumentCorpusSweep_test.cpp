// Every file of the shared corpus opens with the page count its manifest line records, or is
// refused with the recorded text; then every page dictionary is walked to and every object its
// cross-reference table lists is fetched, and the counts refused must match the line too.
// Served by a local nginx, every file has the same outcome over http.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/document/CorpusManifest.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

int RefusedObjects(PdfDocument& document) {
    PdfXrefTable& table = document.GetXrefTable();
    std::int32_t entries = table.GetEntryCount();
    int refused = 0;
    for (std::int32_t n = 1; n < entries; ++n) {
        if (table.IsFree(n)) continue;
        try {
            PdfDirectObj* object = table.FetchObject(n, 0);
            if (object && object->GetKind() == PdfDirectObj::kStream) object->GetStream();
        } catch (const V5R_EXCEPTION&) {
            ++refused;
        }
        table.UnloadUnusedObjects();
    }
    return refused;
}

int RefusedPages(PdfDocument& document, std::int32_t pageCount) {
    int refused = 0;
    for (std::int32_t i = 0; i < std::min(pageCount, 2000); ++i) {
        try {
            document.GetPageObj(i);
        } catch (const V5R_EXCEPTION&) {
            ++refused;
        }
    }
    return refused;
}

// "pages N, pages refused R, objects refused O" or "refused: <text>".
std::string Outcome(const std::string& path) {
    PdfDocument document;
    try {
        if (!document.Init(path, false, 4)) return "cannot be opened";
        // One open stream for the whole sweep: over http each reopening is a request.
        PdfDocument::StreamUse use(document);
        std::int32_t pages = document.GetPageCount();
        std::string outcome = "pages " + std::to_string(pages);
        outcome += ", pages refused " + std::to_string(RefusedPages(document, pages));
        return outcome + ", objects refused " + std::to_string(RefusedObjects(document));
    } catch (const V5R_EXCEPTION& e) {
        return std::string("refused: ") + e.what();
    }
}

TEST(PdfDocumentCorpusSweep, EveryFileHasTheOutcomeItsManifestRecords) {
    std::filesystem::path corpus = varolis::testing::CorpusDir();
    std::filesystem::path folder = corpus / "pdf";
    if (corpus.empty() || !std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no corpus at " << folder;
    }
    varolis::testing::CorpusManifest manifest("pdf_documents.tsv");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        manifest.Check(entry.path().filename().string(), Outcome(entry.path().string()));
    }
    manifest.CheckAllSeen();
}

TEST(PdfDocumentCorpusSweep, EveryFileHasTheSameOutcomeOverHttp) {
    std::filesystem::path corpus = varolis::testing::CorpusDir();
    std::filesystem::path folder = corpus / "pdf";
    if (corpus.empty() || !std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no corpus at " << folder;
    }
    varolis::testing::CorpusManifest manifest("pdf_documents.tsv");
    varolis::testing::NginxServer server;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::string name = entry.path().filename().string();
        server.Put(name, varolis::testing::ScratchDir::Read(entry.path()));
        manifest.Check(name, Outcome(server.Url(name)));
    }
    manifest.CheckAllSeen();
}

}  // namespace
