// Word extraction through the text extraction device. A generated page of many glyphs shows how
// the time grows with the glyph count (it must stay linear, not quadratic). Against pdftotext
// both sides run as whole processes on the same files, in turns: a generated 500-page text PDF
// (this program run as `bench_text_extract --extract FILE OUT` is our side), and every file of
// the shared corpus; each side writes the text of every page to a file. Each prints the median of
// its rounds and the ratio of the medians.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "indexes/Libraries.h"
#include "pdf/content/page/PdfPage.h"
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
    f.Add(3,
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 5000 5000] /Contents 4 0 R /Resources << "
          "/Font << /F1 5 "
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
    if (!document.Init(scratch.Write("glyphs.pdf", ManyGlyphsPage(state.range(0))).string(), false,
                       3)) {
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
    if (varolis::testing::CorpusDir().empty() || !std::filesystem::is_directory(folder))
        return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

// Every page of one file, its words written to `out` in the device's reading order, a page a
// line ended by a form feed as pdftotext ends its pages; answers the words found.
std::size_t ExtractFile(const std::filesystem::path& file, std::ostream& out) {
    PdfDocument document;
    std::size_t words = 0;
    try {
        if (!document.Init(file.string(), true, 3)) return 0;
        for (std::int32_t i = 0; i < document.GetPageCount(); ++i) {
            PdfDevice_ExtractText device;
            try {
                device.AttachPage(document.GetPage(i));
                device.Render(0);
                for (const auto& [key, run] : device.GetWords()) out << run.GetText() << ' ';
                words += device.GetWords().size();
            } catch (const V5R_EXCEPTION&) {
            }
            out << "\n\f";
            device.AttachPage(nullptr);
        }
    } catch (const V5R_EXCEPTION&) {
    }
    return words;
}

std::string self;

double Seconds(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times our extraction and pdftotext as processes over the same files, in turns, for `rounds`
// rounds, each side writing every file's text to a file in `scratch`; sets the counters of each
// side's median and their ratio.
void RunNextToPdftotext(benchmark::State& state, const std::vector<std::filesystem::path>& files,
                        int rounds, const varolis::testing::ScratchDir& scratch) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) {
        state.SkipWithError("pdftotext is not installed");
        return;
    }
    std::string ours;
    std::string theirs;
    for (const auto& file : files) {
        const std::string quoted = varolis::testing::ShellQuote(file.string());
        const std::string ourText = varolis::testing::ShellQuote((scratch / "ours.txt").string());
        const std::string theirText =
            varolis::testing::ShellQuote((scratch / "pdftotext.txt").string());
        ours += varolis::testing::ShellQuote(self) + " --extract " + quoted + " " + ourText +
                " >/dev/null 2>&1; ";
        theirs += "pdftotext -q " + quoted + " " + theirText + " 2>/dev/null; ";
    }
    std::vector<double> our;
    std::vector<double> their;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            our.push_back(Seconds("sh -c " + varolis::testing::ShellQuote(ours + "true")));
            their.push_back(Seconds("sh -c " + varolis::testing::ShellQuote(theirs + "true")));
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["ours_s"] = Median(our);
    state.counters["pdftotext_s"] = Median(their);
    state.counters["ours_over_pdftotext"] = Median(our) / Median(their);
}

// 500 pages of 60 lines of Helvetica text each.
std::string TextPages(int pages) {
    varolis::testing::PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
    f.Add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    f.Add(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (int i = 0; i < pages; ++i) {
        std::string content = "BT /F1 9 Tf 40 760 Td 11 TL\n";
        for (int line = 0; line < 60; ++line) {
            content += "(JONES Mary " + std::to_string(i * 60 + line) +
                       " Elm Road Springfield 555-0199 Plumbing and Heating) '\n";
        }
        content += "ET";
        f.Add(10 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                              std::to_string(11 + 2 * i) +
                              " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        f.AddStream(11 + 2 * i, "", content);
    }
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

void BM_TextPdfAsProcessesNextToPdftotext(benchmark::State& state) {
    varolis::testing::ScratchDir scratch;
    RunNextToPdftotext(state, {scratch.Write("text.pdf", TextPages(500))}, 7, scratch);
}
BENCHMARK(BM_TextPdfAsProcessesNextToPdftotext)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CorpusAsProcessesNextToPdftotext(benchmark::State& state) {
    const std::vector<std::filesystem::path> files = CorpusFiles();
    if (files.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    varolis::testing::ScratchDir scratch;
    RunNextToPdftotext(state, files, 3, scratch);
}
BENCHMARK(BM_CorpusAsProcessesNextToPdftotext)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--extract") {
        Kv::Libraries::Start();
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        std::cout << ExtractFile(argv[2], out) << " words\n";
        return out.flush() ? 0 : 1;
    }
    self = std::filesystem::absolute(argv[0]).string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
