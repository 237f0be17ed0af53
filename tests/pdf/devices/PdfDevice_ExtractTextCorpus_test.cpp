// The words of every page of every corpus file through the extraction device. The page and
// word counts of each file are kept in a manifest, so one file regressing fails; the words
// are also compared with pdftotext's words of the same pages and each file's share in common
// is kept in a second manifest.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "pdf/content/page/PdfPage.h"
#include "pdf/devices/PdfDevice_ExtractText.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/document/CorpusManifest.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Peers.h"
#include "tests/testing/ScratchDir.h"

namespace {

using Words = std::map<std::string, std::size_t>;

void CountWords(const std::string& text, Words& words, std::size_t& total) {
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        ++words[word];
        ++total;
    }
}

Words PdftotextWords(const std::filesystem::path& file) {
    Words words;
    std::size_t total = 0;
    try {
        CountWords(varolis::testing::RunTool("pdftotext -q " + varolis::testing::ShellQuote(file.string()) +
                                             " - 2>/dev/null"),
                   words, total);
    } catch (const std::exception&) {
        words.clear();
    }
    return words;
}

std::size_t Common(const Words& a, const Words& b) {
    std::size_t common = 0;
    for (const auto& [word, n] : a) {
        auto found = b.find(word);
        if (found != b.end()) common += std::min(n, found->second);
    }
    return common;
}

std::size_t Total(const Words& words) {
    std::size_t total = 0;
    for (const auto& [word, n] : words) total += n;
    return total;
}

// How far our words agree with pdftotext's: the share in common of the larger count, in steps
// of ten per cent, so a file that loses or gains words moves to another step.
std::string Agreement(const Words& ours, const Words& theirs) {
    const std::size_t larger = std::max(Total(ours), Total(theirs));
    if (larger == 0) return "no words";
    const std::size_t share = 100 * Common(ours, theirs) / larger;
    return "in common " + std::to_string(share / 10 * 10) + "%";
}

TEST(ExtractTextCorpus, WordsOfEveryPageOfEveryFile) {
    const std::filesystem::path folder = varolis::testing::CorpusDir() / "pdf";
    if (varolis::testing::CorpusDir().empty() || !std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no corpus at " << folder;
    VAROLIS_REQUIRE_PROGRAMS("pdftotext");
    PdfDocument::SetReadCharacter('4');
    varolis::testing::CorpusManifest manifest("tests/pdf/devices/corpus", "text_words.tsv");
    varolis::testing::CorpusManifest agreement("tests/pdf/devices/corpus",
                                               "text_words_pdftotext.tsv");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        PdfDocument document;
        std::string outcome;
        Words words;
        try {
            if (!document.Init(entry.path().string(), true, 3)) {
                outcome = "not opened";
            } else {
                const std::int32_t pages = document.GetPageCount();
                std::size_t total = 0;
                std::int32_t refused = 0;
                for (std::int32_t i = 0; i < pages; ++i) {
                    PdfDevice_ExtractText device;
                    try {
                        device.AttachPage(document.GetPage(i));
                        device.Render(0);
                        for (const auto& [key, run] : device.GetWords()) CountWords(run.GetText(), words, total);
                    } catch (const V5R_EXCEPTION&) {
                        ++refused;
                    }
                    device.AttachPage(nullptr);
                }
                outcome = "pages " + std::to_string(pages) + ", words " + std::to_string(total) +
                          ", pages refused " + std::to_string(refused);
            }
        } catch (const V5R_EXCEPTION& e) {
            outcome = std::string("refused: ") + e.what();
        }
        manifest.Check(name, outcome);
        agreement.Check(name, Agreement(words, PdftotextWords(entry.path())));
    }
    manifest.CheckAllSeen();
    agreement.CheckAllSeen();
}

}  // namespace
