// Opening a 500-page linearised directory file: the linear road reads the first-page section
// and hint tables only, the plain road the whole cross-reference table. Over http (a local
// nginx) the counters tell how many requests, connections and bytes an open takes against the
// file's size. The first-page benchmarks add the first page through the page ring, read on the
// caller's thread or by the background page reader, against a floor of the bytes of the hint
// stream and of the first page's objects (its own and the shared objects of the first-page
// section).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "pdf/content/page/PdfPage.h"
#include "indexes/Libraries.h"
#include "pdf/document/PdfDocument.h"
#include "platform/inet/Inet.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::RunTool;
using varolis::testing::ShellQuote;

// The file is made on the first call and kept for the life of the process. Google Benchmark may
// enter a benchmark function several times while it settles on an iteration count, so later calls
// must get the same path without running the tools again. Callers ask for it before their timed
// loop, which keeps its making out of the measurement.
const std::filesystem::path& LinearizedFile() {
    // Declared before the path because the lambda below writes into it; as a static it also
    // outlives each caller, so the returned path stays valid.
    static varolis::testing::ScratchDir scratch;
    static const std::filesystem::path file = [] {
        auto plain = scratch / "plain.pdf";
        auto linear = scratch / "linear.pdf";
        // The outer loop makes 500 pages. The inner one runs from 0 to 60, which puts 61 lines on
        // a page at heights 12 * i + 40, from 40 up to 760, with the page number below them at
        // height 20.
        RunTool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -o " + ShellQuote(plain.string()) +
                " -c " +
                ShellQuote("1 1 500 { /n exch def /Helvetica findfont 10 scalefont setfont "
                           "0 1 60 { 12 mul 40 add 40 exch moveto (SMITH John 12 Main St 555-0100) "
                           "show } for 300 20 moveto n 10 string cvs show showpage } for"));
        // With object streams disabled, qpdf writes a classic cross-reference table, not a
        // cross-reference stream.
        RunTool("qpdf --linearize --object-streams=disable " + ShellQuote(plain.string()) + " " +
                ShellQuote(linear.string()));
        return linear;
    }();
    return file;
}

void Open(benchmark::State& state, bool forceNonLinear) {
    const std::string path = LinearizedFile().string();
    for (auto _ : state) {
        // A new document for each iteration, so that nothing it has read carries over; its
        // destruction is timed too.
        PdfDocument document;
        document.Init(path, forceNonLinear, 4);
        benchmark::DoNotOptimize(document.GetPageCount());
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

// The server is started and filled before the loop, outside the timing. The tallies are
// overwritten on each iteration, so the counters describe the last open, not a sum or an average.
void OpenOverHttp(benchmark::State& state, bool forceNonLinear) {
    varolis::testing::NginxServer server;
    server.Put("book.pdf", varolis::testing::ScratchDir::Read(LinearizedFile()));
    const std::string url = server.Url("book.pdf");
    std::size_t requests = 0;
    std::int64_t bytes = 0;
    std::int64_t connections = 0;
    for (auto _ : state) {
        server.ClearRequests();
        // A running count, so the value before the open is subtracted afterwards to leave this
        // iteration's connections.
        std::int64_t opened = platform::inet::ConnectionsOpened();
        PdfDocument document;
        document.Init(url, forceNonLinear, 4);
        benchmark::DoNotOptimize(document.GetPageCount());
        // Reading the server's log is kept out of the timing.
        state.PauseTiming();
        auto served = server.Requests();
        requests = served.size();
        bytes = 0;
        for (const auto& request : served) bytes += request.bodyBytes;
        connections = platform::inet::ConnectionsOpened() - opened;
        state.ResumeTiming();
    }
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["bytes_fetched"] = static_cast<double>(bytes);
    state.counters["connections"] = static_cast<double>(connections);
    state.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(LinearizedFile()));
}

// The hint stream (/H of the linearisation dictionary) and the first page's section.
double FirstPageFloor(PdfDocument& document) {
    double floor = 0;
    const PdfDirectObj* linearization = document.GetLinearizationDict();
    const PdfDirectObj* hint = linearization ? linearization->Get("/H") : nullptr;
    // The array holds the offset, then the length, so at least two elements are needed. Without a
    // linearisation dictionary or /H this part adds nothing.
    if (hint && hint->GetElementCount() >= 2) {
        PdfDirectObj length = (*hint)[1];
        floor += length.GetInteger();
    }
    if (!document.GetPageHints().empty()) floor += document.GetPageHints()[0].length;
    const auto& shared = document.GetSharedObjectHints();
    // A negative count becomes 0 before the cast, which would otherwise wrap it to a huge value,
    // and the list's size caps it: a count of 12 with 9 groups gives 9, and -1 gives 0.
    const std::size_t firstPageGroups = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(document.GetSharedFirstPageCount(), 0)), shared.size());
    for (std::size_t i = 0; i < firstPageGroups; ++i) floor += shared[i].length;
    return floor;
}

void FirstPageOverHttp(benchmark::State& state, char readCharacter) {
    Kv::Libraries::Start();
    // The setting is static and shared by all documents, so it is chosen before any is opened and
    // put back to '2' after the loop.
    PdfDocument::SetReadCharacter(readCharacter);
    varolis::testing::NginxServer server;
    server.Put("book.pdf", varolis::testing::ScratchDir::Read(LinearizedFile()));
    const std::string url = server.Url("book.pdf");
    std::size_t requests = 0;
    std::int64_t bytes = 0;
    double floor = 0;
    for (auto _ : state) {
        server.ClearRequests();
        PdfDocument document;
        document.Init(url, false, 4);
        benchmark::DoNotOptimize(document.GetPage(0)->GetLinkCount());
        state.PauseTiming();
        // Background reads may still be running once the page is there; waiting before the log is
        // read lets their requests count, and the wait itself is not timed.
        document.WaitForReaders();
        auto served = server.Requests();
        requests = served.size();
        bytes = 0;
        for (const auto& request : served) bytes += request.bodyBytes;
        // Needs the open document's hints, so it is worked out inside the loop.
        floor = FirstPageFloor(document);
        state.ResumeTiming();
    }
    PdfDocument::SetReadCharacter('2');
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["bytes_fetched"] = static_cast<double>(bytes);
    state.counters["floor_bytes"] = floor;
    // 60,000 bytes fetched against a floor of 40,000 gives 1.5; a floor of zero reports 0 and
    // avoids the division.
    state.counters["ratio_to_floor"] = floor > 0 ? static_cast<double>(bytes) / floor : 0;
}

void BM_FirstPageCallerThreadOverHttp(benchmark::State& state) { FirstPageOverHttp(state, '4'); }
void BM_FirstPageBackgroundOverHttp(benchmark::State& state) { FirstPageOverHttp(state, '2'); }

void BM_OpenLinearRoad(benchmark::State& state) { Open(state, false); }
void BM_OpenLinearRoadOverHttp(benchmark::State& state) { OpenOverHttp(state, false); }
void BM_OpenPlainRoadOverHttp(benchmark::State& state) { OpenOverHttp(state, true); }
void BM_OpenPlainRoad(benchmark::State& state) { Open(state, true); }

}  // namespace

BENCHMARK(BM_OpenLinearRoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPlainRoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLinearRoadOverHttp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPlainRoadOverHttp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPageCallerThreadOverHttp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPageBackgroundOverHttp)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
