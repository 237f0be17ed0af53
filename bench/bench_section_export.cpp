// Exporting a 500-page directory section: to one PDF file and to one JPEG picture a page, in
// pages per second, next to `qpdf --pages` and `pdftoppm -jpeg` doing the same with the same
// pages in the same run (the outside tools run as processes, so their start-up is counted).
// The section file is made by ghostscript and qpdf when the benchmark starts.
//
// To time the JPEG export as a whole process beside `pdftoppm -jpeg` (its start and exit
// counted as pdftoppm's are):
//
//   bench_section_export --make s01.pdf              # writes the 500-page section
//   bench_section_export --export-jpeg s01.pdf DIR   # exports its pages to DIR/page N.jpg

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/DirectoryPagesPdf.h"
#include "book/Book.h"
#include "book/BookFactory.h"
#include "book/sections/SectionPDF.h"
#include "indexes/Libraries.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::RunTool;
using varolis::testing::ShellQuote;

constexpr int kPages = 500;
// A Letter page is pictured 1200 pixels wide: 72 * 1200 / 612 dots per inch.
constexpr const char* kPictureResolution = "141.18";

struct Files {
    varolis::testing::ScratchDir scratch;
    fs::path section = scratch / "B001" / "s01.pdf";

    Files() {
        fs::create_directories(scratch / "B001");
        varolis::bench::MakeDirectoryPagesPdf(section, kPages);
    }
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

// A fresh output folder for each round.
fs::path OutFolder(const char* name) {
    const fs::path folder = TheFiles().scratch / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::unique_ptr<Kv::SectionPDF> Section(Kv::Book& book) {
    return std::make_unique<Kv::SectionPDF>("White", 1, &book, TheFiles().section.string(),
                                            "s01.pdf", 0, false);
}

void CountPages(benchmark::State& state) {
    state.counters["pages"] = kPages;
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(kPages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_SectionToPdf(benchmark::State& state) {
    Kv::Book book("Bench", (TheFiles().scratch / "B001").string(), true);
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = OutFolder("pdf") / "all.pdf";
        auto section = Section(book);
        state.ResumeTiming();
        section->ExportPageRangePdf(0, kPages - 1, out.string(), false);
    }
    CountPages(state);
}

void BM_QpdfPages(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = OutFolder("qpdf") / "all.pdf";
        state.ResumeTiming();
        RunTool("qpdf --empty --pages " + ShellQuote(TheFiles().section.string()) + " 1-" +
                std::to_string(kPages) + " -- " + ShellQuote(out.string()));
    }
    CountPages(state);
}

void BM_SectionToJpeg(benchmark::State& state) {
    Kv::Book book("Bench", (TheFiles().scratch / "B001").string(), true);
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = OutFolder("jpeg") / "page.jpg";
        auto section = Section(book);
        state.ResumeTiming();
        if (!section->ExportPageRangeJpeg(0, kPages - 1, out.string(), "")) {
            state.SkipWithError("a page was not written");
            return;
        }
    }
    CountPages(state);
}

void BM_PdftoppmJpeg(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = OutFolder("pdftoppm") / "page";
        state.ResumeTiming();
        RunTool(std::string("pdftoppm -jpeg -jpegopt quality=75 -r ") + kPictureResolution + " " +
                ShellQuote(TheFiles().section.string()) + " " + ShellQuote(out.string()));
    }
    CountPages(state);
}

BENCHMARK(BM_SectionToPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_QpdfPages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// The export draws its pages on threads: its CPU time is the whole process's.
BENCHMARK(BM_SectionToJpeg)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PdftoppmJpeg)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Exports every page of the section file into the folder, as the JPEG benchmark does; the
// pictures of an earlier run are removed first, so that each run writes the same names.
int ExportJpeg(const fs::path& file, const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    Kv::Book book("Bench", file.parent_path().string(), true);
    Kv::SectionPDF section("White", 1, &book, file.string(), file.filename().string(), 0, false);
    const bool written = section.ExportPageRangeJpeg(0, kPages - 1, (folder / "page.jpg").string(), "");
    if (!written) std::fprintf(stderr, "a page was not written\n");
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const Kv::Factory_for_Windows factory;
    if (argc == 3 && std::string(argv[1]) == "--make") {
        varolis::bench::MakeDirectoryPagesPdf(argv[2], kPages);
        return 0;
    }
    Kv::Libraries::Start();
    if (argc == 4 && std::string(argv[1]) == "--export-jpeg") return ExportJpeg(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
