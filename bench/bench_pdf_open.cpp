// Opening a 500-page linearised directory file: the linear road reads the first-page section
// and hint tables only, the plain road the whole cross-reference table.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "pdf/document/PdfDocument.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::RunTool;
using varolis::testing::ShellQuote;

const std::filesystem::path& LinearizedFile() {
    static varolis::testing::ScratchDir scratch;
    static const std::filesystem::path file = [] {
        auto plain = scratch / "plain.pdf";
        auto linear = scratch / "linear.pdf";
        RunTool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -o " + ShellQuote(plain.string()) +
                " -c " +
                ShellQuote("1 1 500 { /n exch def /Helvetica findfont 10 scalefont setfont "
                           "0 1 60 { 12 mul 40 add 40 exch moveto (SMITH John 12 Main St 555-0100) "
                           "show } for 300 20 moveto n 10 string cvs show showpage } for"));
        RunTool("qpdf --linearize --object-streams=disable " + ShellQuote(plain.string()) + " " +
                ShellQuote(linear.string()));
        return linear;
    }();
    return file;
}

void Open(benchmark::State& state, bool forceNonLinear) {
    const std::string path = LinearizedFile().string();
    for (auto _ : state) {
        PdfDocument document;
        document.Init(path, forceNonLinear, 4);
        benchmark::DoNotOptimize(document.GetPageCount());
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_OpenLinearRoad(benchmark::State& state) { Open(state, false); }
void BM_OpenPlainRoad(benchmark::State& state) { Open(state, true); }

}  // namespace

BENCHMARK(BM_OpenLinearRoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPlainRoad)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
