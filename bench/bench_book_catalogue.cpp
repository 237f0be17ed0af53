// Opening an online catalogue of 1,000 books served by a local nginx through the download
// cache: requests, bytes served and time, for the first open (empty cache) and a later one.
//
//   bench_book_catalogue [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "book/Archive.h"
#include "book/BookFactory.h"
#include "support/online/Factory.h"
#include "support/online/V5R_CacheMgr.h"
#include "support/streams/StreamSettings.h"
#include "tests/testing/CatalogueFixture.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::CatalogueOf;
using varolis::testing::NginxServer;
using varolis::testing::ScratchDir;

// Shared by both benchmarks: each iteration sets up a new cache manager over the same cache folder
// with the timer paused, then times building an archive and asking for its book count. The server
// and the catalogue file are made once, before the loop.
void OpenCatalogue(benchmark::State& state, bool warm) {
    Kv::Factory_for_Windows bookFactory;
    v5r::Factory_for_Windows platform;
    ScratchDir dir;
    NginxServer server;
    server.Put("cat/_bksinst.kva", CatalogueOf(1000));
    const std::string url = server.Url("cat/_bksinst.kva");
    double requests = 0;
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        V5R_CacheMgr_for_Windows cache;
        cache.SetDirectory((dir / "cache").string());
        cache.SetSizeLimit(100 * 1000 * 1000);
        cache.SetMode(1);
        // The folder outlives the iteration, so without this a cold open would find what the
        // iteration before it stored.
        if (!warm) cache.Clear();
        v5r::SetStreamCacheMgr(&cache);
        // A throwaway archive fills the cache, and the request log is cleared after it, so the
        // counts below hold the measured open alone.
        if (warm) Kv::Archive(url, false).GetBookCount();
        server.ClearRequests();
        state.ResumeTiming();
        Kv::Archive archive(url, false);
        benchmark::DoNotOptimize(archive.GetBookCount());
        state.PauseTiming();
        const auto served = server.Requests();
        requests += static_cast<double>(served.size());
        for (const auto& request : served) bytes += static_cast<double>(request.bodyBytes);
        // The stream code was given the address of a cache local to this iteration, so it must be
        // taken back before that cache is destroyed.
        v5r::SetStreamCacheMgr(nullptr);
        state.ResumeTiming();
    }
    // The sums run over all iterations and kAvgIterations divides them: 6 requests in 3 iterations
    // report 2.
    state.counters["requests"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}

void BM_OpenCatalogueCold(benchmark::State& state) { OpenCatalogue(state, false); }
void BM_OpenCatalogueCached(benchmark::State& state) { OpenCatalogue(state, true); }

BENCHMARK(BM_OpenCatalogueCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCatalogueCached)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
