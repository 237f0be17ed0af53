// Word extraction through the text extraction device. A generated page of many glyphs shows how
// the time grows with the glyph count (it must stay linear, not quadratic); the corpus sweep
// extracts the words of every page of every shared corpus file and runs pdftotext over the
// same files in the same run, printing the ratio of the two times.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/PdfPage.h"
#include "indexes/Libraries.h"
#include "pdf/devices/PdfDevice_ExtractText.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

// A 5000-unit square page of 4-point Helvetica: lines of ten-letter words set apart by kerning,
// far enough apart that each is a word of its own, `glyphs` glyphs in all.
std::string ManyGlyphsPage(std::int64_t glyphs) {
    std::string content;
    const std::int64_t perLine = 200;
    double y = 4990;
    for (std::int64_t done = 0; done < glyphs; done += perLine) {
        content += "BT /F1 4 Tf 5 " + std::to_string(y) + " Td [";
        for (std::int64_t i = 0; i < perLine; i += 10) content += "(abcdefghij) -4000 ";
        content += "] TJ ET\n";
        y -= 4.5;
        if (y < 5) y = 4990;
    }
    varolis::testing::PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 5000 5000] /Contents 4 0 R /Resources << /Font << /F1 5 "
             "0 R >> >> >>");
    f.AddStream(4, "", content);
    f.Add(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

void BM_ExtractManyGlyphs(benchmark::State& state) {
    Kv::Libraries::Start();
    varolis::testing::ScratchDir scratch;
    PdfDocument document;
    if (!document.Init(scratch.Write("glyphs.pdf", ManyGlyphsPage(state.range(0))).string(), false, 3)) {
        state.SkipWithError("page not opened");
        return;
    }
    PdfDevice_ExtractText device;
    device.AttachPage(document.GetPage(0));
    std::size_t words = 0;
    for (auto _ : state) {
        device.Render(0);
        words = device.GetWords().size();
    }
    state.SetItemsProcessed(state.range(0) * state.iterations());
    state.SetComplexityN(state.range(0));
    state.counters["words"] = static_cast<double>(words);
}
BENCHMARK(BM_ExtractManyGlyphs)
    ->RangeMultiplier(2)
    ->Range(50000, 400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

std::vector<std::filesystem::path> CorpusFiles() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = varolis::testing::CorpusDir() / "pdf";
    if (varolis::testing::CorpusDir().empty() || !std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

// Every page of one file; answers the words found.
std::size_t ExtractFile(const std::filesystem::path& file) {
    PdfDocument document;
    std::size_t words = 0;
    try {
        if (!document.Init(file.string(), true, 3)) return 0;
        for (std::int32_t i = 0; i < document.GetPageCount(); ++i) {
            PdfDevice_ExtractText device;
            try {
                device.AttachPage(document.GetPage(i));
                device.Render(0);
                words += device.GetWords().size();
            } catch (const V5R_EXCEPTION&) {
            }
            device.AttachPage(nullptr);
        }
    } catch (const V5R_EXCEPTION&) {
    }
    return words;
}

void BM_ExtractCorpusNextToPdftotext(benchmark::State& state) {
    Kv::Libraries::Start();
    PdfDocument::SetReadCharacter('4');
    const std::vector<std::filesystem::path> files = CorpusFiles();
    if (files.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    const bool pdftotext = std::system("command -v pdftotext >/dev/null 2>&1") == 0;
    using Clock = std::chrono::steady_clock;
    double ours = 0;
    double theirs = 0;
    std::size_t words = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const auto& file : files) words += ExtractFile(file);
        const auto middle = Clock::now();
        if (pdftotext) {
            for (const auto& file : files) {
                const std::string command =
                    "pdftotext -q " + varolis::testing::ShellQuote(file.string()) + " /dev/null 2>/dev/null";
                if (std::system(command.c_str()) < 0) state.SkipWithError("pdftotext did not run");
            }
        }
        const auto end = Clock::now();
        ours += std::chrono::duration<double>(middle - start).count();
        theirs += std::chrono::duration<double>(end - middle).count();
    }
    benchmark::DoNotOptimize(words);
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["ours_s"] = ours / static_cast<double>(state.iterations());
    state.counters["pdftotext_s"] = theirs / static_cast<double>(state.iterations());
    if (theirs > 0) state.counters["ours_over_pdftotext"] = ours / theirs;
}
BENCHMARK(BM_ExtractCorpusNextToPdftotext)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
