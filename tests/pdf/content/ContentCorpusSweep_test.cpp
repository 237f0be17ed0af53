// Every page of every corpus file is parsed and played into the recording device: a page may
// refuse with the program's own exception, never crash, hang or throw anything else. The
// outcome of each file (pages played, commands, drawing calls, refusals) is kept in a manifest.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/document/CorpusManifest.h"
#include "tests/testing/RecordingDevice.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::RecordingDevice;

// Plays up to 500 pages of a document, each on a recording device of its own, and returns the
// totals as one line for the manifest. The test calls it for each file that opens and checks the
// line under the file's name. Refusals belong to the file and go into that line, while the
// warnings map is shared by the whole run and is printed at the end without being compared.
std::string PlayPages(PdfDocument& document, std::map<std::string, int>& warnings) {
    int played = 0;
    std::size_t commands = 0;
    std::size_t calls = 0;
    std::map<std::string, int> refused;
    // The limited number is also the total reported, so a file of 800 pages gives at most "pages
    // 500 of 500".
    const std::int32_t pages = std::min(document.GetPageCount(), 500);
    for (std::int32_t i = 0; i < pages; ++i) {
        RecordingDevice device;
        device.SetDrawingOnly(true);
        device.SetWarnings(1);
        try {
            device.AttachPage(document.GetPage(i));
            device.Render(0);
            // The totals are raised after Render returns, so a page that refuses while rendering
            // adds nothing to them.
            ++played;
            commands += device.GetCommands()->size();
            calls += device.GetLines().size();
        } catch (const V5R_EXCEPTION& e) {
            ++refused[e.what()];
        }
        // Stands after the catch, so that warnings logged before a refusal are counted too.
        for (const std::string& text : device.GetLog()) ++warnings[text];
    }
    std::string outcome = "pages " + std::to_string(played) + " of " + std::to_string(pages) + ", commands " +
                          std::to_string(commands) + ", calls " + std::to_string(calls);
    for (const auto& [text, n] : refused) outcome += "; refused " + std::to_string(n) + ": " + text;
    return outcome;
}

TEST(ContentCorpusSweep, EveryPageIsParsedAndPlayed) {
    const std::filesystem::path folder = varolis::testing::CorpusDir() / "pdf";
    if (varolis::testing::CorpusDir().empty() || !std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no corpus at " << folder;
    }
    // A static setting, made before the first document is opened.
    PdfDocument::SetReadCharacter('4');
    varolis::testing::CorpusManifest manifest("pdf_content.tsv");
    std::map<std::string, int> warnings;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        PdfDocument document;
        std::string outcome;
        try {
            outcome = document.Init(entry.path().string(), true, 3) ? PlayPages(document, warnings) : "not opened";
        } catch (const V5R_EXCEPTION& e) {
            // Catches refusals from outside the page loop, such as from Init; those inside it are
            // already part of the outcome.
            outcome = std::string("refused: ") + e.what();
        }
        manifest.Check(name, outcome);
    }
    manifest.CheckAllSeen();
    for (const auto& [text, n] : warnings) std::cout << "  warning " << n << ": " << text << "\n";
}

}  // namespace
