// Every colour space of every page's resources in the corpus is made and converted, and every
// shading function is read and evaluated; each file's outcome (counts and refusals by text) is
// compared with its line in the corpus manifest. A file may refuse with the program's own
// exception, never crash, hang or throw anything else.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/engine/PdfFunction.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfFetch.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/document/CorpusManifest.h"
#include "tests/testing/ScratchDir.h"

namespace {

// Sweeps the corpus PDFs one at a time and condenses what happened into a line of text per file.
// The test opens a document, SweepPage walks the resources of a page, and the Convert and Evaluate
// helpers do the work on a single object. Their totals, refusals and visited objects gather in one
// Counts, made afresh for each file so that nothing carries over. Guarded is nested: around a
// whole page and again around one space or shading, so a refusal costs no more than the step it
// happened in.
struct Counts {
    int spaces = 0;
    int functions = 0;
    std::map<std::string, int> refused;
    // Fetched objects already handled in this file, compared by pointer; colour spaces and
    // shadings share the set.
    std::set<const PdfDirectObj*> seen;

    std::string Outcome() const {
        std::string outcome =
            "spaces " + std::to_string(spaces) + ", functions " + std::to_string(functions);
        // The map is sorted by text, so the line does not depend on the order of refusals. Two
        // refusals with text X after three spaces give "spaces 3, functions 0; refused 2: X".
        for (const auto& [text, n] : refused)
            outcome += "; refused " + std::to_string(n) + ": " + text;
        return outcome;
    }
};

void ConvertSpace(PdfEngine& engine, const std::string& name, Counts& counts) {
    std::unique_ptr<PdfColorSpace> space = engine.CreatePdfColorSpace(name, false);
    // A null space is neither counted nor recorded as a refusal.
    if (!space) return;
    // ToRGB is handed a bare pointer, so the array is longer than the four values set; the other
    // 28 bytes are zero.
    const std::array<std::uint8_t, 32> components = {128, 64, 32, 16};
    // A failed ASSERT leaves just this helper, before the count; the sweep goes on.
    ASSERT_GE(space->GetComponentCount(), 0);
    space->ToRGB(components.data());
    space->ColorToRGB(PdfColor{{128, 64, 32, 16, 0}});
    space->IsRGBCompatible();
    // Reached once the conversions have returned; a throw leaves the count as it was.
    ++counts.spaces;
}

void EvaluateFunction(PdfDirectObj* object, Counts& counts) {
    PdfFunction function;
    function.Init(nullptr, object);
    std::vector<double> outputs;
    function.Execute({0.5, 0.5, 0.5, 0.5}, outputs);
    ++counts.functions;
}

void EvaluateShading(PdfDirectObj* shading, Counts& counts) {
    PdfDirectObj* function = PdfFetchKey(shading, "/Function", 0);
    if (!function) return;
    if (function->GetKind() != PdfDirectObj::kArray) {
        EvaluateFunction(function, counts);
        return;
    }
    // A throw ends the loop: if the third of four functions refuses, two are counted, one refusal
    // is recorded and the fourth is not tried.
    for (const auto& element : function->GetElements()) EvaluateFunction(element.get(), counts);
}

// Runs one step, counting the program's own refusals by text.
template <class Step>
void Guarded(Counts& counts, Step step) {
    try {
        step();
    } catch (const V5R_EXCEPTION& e) {
        ++counts.refused[e.what()];
    }
}

void SweepPage(PdfDocument& document, std::int32_t index, Counts& counts) {
    // Owns the page object, so it has to outlive the use of the resources found through it.
    std::unique_ptr<PdfDirectObj> page = document.GetPageObj(index);
    PdfDirectObj* resources = PdfFetchKey(page.get(), "/Resources", 0);
    if (!resources || resources->GetKind() != PdfDirectObj::kDict) return;
    PdfEngine engine;
    engine.SetResources(resources);
    if (PdfDirectObj* spaces = PdfFetchKey(resources, "/ColorSpace", 0);
        spaces && spaces->GetKind() == PdfDirectObj::kDict) {
        for (const auto& entry : spaces->GetEntries()) {
            // The object goes into the set before it is converted, so one that refuses is not
            // tried again from another page.
            if (!entry.second || !counts.seen.insert(PdfFetch(entry.second.get(), 0)).second)
                continue;
            Guarded(counts, [&] { ConvertSpace(engine, entry.first, counts); });
        }
    }
    if (PdfDirectObj* shadings = PdfFetchKey(resources, "/Shading", 0);
        shadings && shadings->GetKind() == PdfDirectObj::kDict) {
        for (const auto& entry : shadings->GetEntries()) {
            if (!entry.second) continue;
            // This fetch is outside the inner Guarded, so a refusal here ends the page.
            PdfDirectObj* shading = PdfFetch(entry.second.get(), 0);
            if (!counts.seen.insert(shading).second) continue;
            Guarded(counts, [&] { EvaluateShading(shading, counts); });
        }
    }
}

TEST(ColourCorpusSweep, EveryColourSpaceAndShadingFunctionIsReadOrRefused) {
    const std::filesystem::path folder = varolis::testing::CorpusDir() / "pdf";
    // An empty corpus path joined with "pdf" is the relative path "pdf", which might exist, hence
    // the separate test for empty.
    if (varolis::testing::CorpusDir().empty() || !std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no corpus at " << folder;
    }
    varolis::testing::CorpusManifest manifest("pdf_colour.tsv");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        Counts counts;
        std::string outcome;
        try {
            PdfDocument document;
            if (document.Init(entry.path().string(), true, 4)) {
                const std::int32_t pages = std::min(document.GetPageCount(), 2000);
                for (std::int32_t i = 0; i < pages; ++i)
                    Guarded(counts, [&] { SweepPage(document, i, counts); });
                outcome = counts.Outcome();
            } else {
                outcome = "not opened";
            }
        } catch (const V5R_EXCEPTION& e) {
            // Replaces the counts: a refusal that reaches this point came from outside the guarded
            // pages, such as from Init.
            outcome = std::string("refused: ") + e.what();
        }
        manifest.Check(entry.path().filename().string(), outcome);
    }
    manifest.CheckAllSeen();
}

}  // namespace
