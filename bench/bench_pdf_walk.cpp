// Walking every page dictionary of a 7,000-page directory file over http (a local nginx), on the
// plain road and on the linear road: requests, bytes sent and connections made against the
// file's size. The same walk of the local plain file (a flat tree of 7,000 kids) is timed
// beside `qpdf --show-pages` on it, in the same run. The files are made by ghostscript and
// qpdf when the benchmark starts.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <set>
#include <string>

#include "pdf/document/PdfDocument.h"
#include "platform/inet/Inet.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::RunTool;
using varolis::testing::ShellQuote;

constexpr int kPages = 7000;

struct Files {
    varolis::testing::ScratchDir scratch;
    std::filesystem::path plain = scratch / "plain.pdf";
    std::filesystem::path linear = scratch / "linear.pdf";

    Files() {
        auto made = scratch / "made.pdf";
        RunTool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -o " + ShellQuote(made.string()) +
                " -c " +
                ShellQuote("1 1 " + std::to_string(kPages) +
                           " { /n exch def /Helvetica findfont 10 scalefont setfont "
                           "40 40 moveto (SMITH John 12 Main St 555-0100) show "
                           "300 20 moveto n 10 string cvs show showpage } for"));
        // Classic cross-reference sections only, as the reader expects.
        RunTool("qpdf --object-streams=disable " + ShellQuote(made.string()) + " " +
                ShellQuote(plain.string()));
        RunTool("qpdf --linearize --object-streams=disable " + ShellQuote(made.string()) + " " +
                ShellQuote(linear.string()));
    }
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

void Walk(benchmark::State& state, const std::filesystem::path& file, bool forceNonLinear) {
    varolis::testing::NginxServer server;
    server.Put("book.pdf", varolis::testing::ScratchDir::Read(file));
    const std::string url = server.Url("book.pdf");
    const auto fileBytes = static_cast<double>(std::filesystem::file_size(file));
    double requests = 0;
    double bytes = 0;
    double connections = 0;
    std::int32_t pages = 0;
    for (auto _ : state) {
        server.ClearRequests();
        std::int64_t opened = platform::inet::ConnectionsOpened();
        PdfDocument document;
        if (!document.Init(url, forceNonLinear, 4)) {
            state.SkipWithError("the document does not open");
            return;
        }
        pages = document.GetPageCount();
        for (std::int32_t i = 0; i < pages; ++i) benchmark::DoNotOptimize(document.GetPageObj(i));
        state.PauseTiming();
        auto served = server.Requests();
        requests = static_cast<double>(served.size());
        bytes = 0;
        std::set<std::int64_t> seen;
        for (const auto& request : served) {
            bytes += static_cast<double>(request.bodyBytes);
            seen.insert(request.connection);
        }
        connections = static_cast<double>(platform::inet::ConnectionsOpened() - opened);
        state.counters["nginx_connections"] = static_cast<double>(seen.size());
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["requests"] = requests;
    state.counters["bytes_sent"] = bytes;
    state.counters["file_bytes"] = fileBytes;
    state.counters["bytes_per_file"] = bytes / fileBytes;
    state.counters["connections"] = connections;
}

void BM_WalkPlainFile(benchmark::State& state) { Walk(state, TheFiles().plain, false); }

// Every page dictionary of the local plain file, in order, on a newly opened document.
void BM_WalkPlainFileLocal(benchmark::State& state) {
    const std::string path = TheFiles().plain.string();
    std::int32_t pages = 0;
    for (auto _ : state) {
        PdfDocument document;
        if (!document.Init(path, false, 4)) {
            state.SkipWithError("the document does not open");
            return;
        }
        pages = document.GetPageCount();
        for (std::int32_t i = 0; i < pages; ++i) benchmark::DoNotOptimize(document.GetPageObj(i));
    }
    state.counters["pages"] = pages;
}

// qpdf reading the same file and listing every page with its objects.
void BM_QpdfShowPages(benchmark::State& state) {
    const std::string command = "qpdf --show-pages " + ShellQuote(TheFiles().plain.string());
    std::size_t listed = 0;
    for (auto _ : state) listed = RunTool(command).size();
    state.counters["listing_bytes"] = static_cast<double>(listed);
}
void BM_WalkLinearFileLinearRoad(benchmark::State& state) {
    Walk(state, TheFiles().linear, false);
}
void BM_WalkLinearFilePlainRoad(benchmark::State& state) { Walk(state, TheFiles().linear, true); }

}  // namespace

BENCHMARK(BM_WalkPlainFileLocal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QpdfShowPages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WalkPlainFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WalkLinearFileLinearRoad)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WalkLinearFilePlainRoad)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
