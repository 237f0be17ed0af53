// Reading scattered byte ranges of a large file from a local nginx through V5R_Filebuf:
// requests made, connections opened and body bytes sent against the minimum (the ranges' own
// total), with no cache, with a piece cache cold and warm, range by range, and a second open
// in offline mode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "support/streams/StreamSettings.h"
#include "support/online/V5R_CacheMgr.h"
#include "support/streams/V5R_Filebuf.h"
#include "platform/inet/Inet.h"
#include "support/online/V5R_HttpProtocol.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::NginxServer;

constexpr std::int64_t kFileSize = 32 << 20;
constexpr int kRanges = 200;

struct Span {
    std::int64_t offset;
    std::int64_t length;
};

// One server, one file and one list of ranges serve all the benchmarks, so their figures can be
// compared. The two caches are declared after the scratch folder that holds their directories, so
// they are destroyed before it.
struct World {
    NginxServer server;
    varolis::testing::ScratchDir dir;
    V5R_CacheMgr_for_Windows pieces;
    V5R_CacheMgr_for_Windows offline;
    std::vector<Span> spans;
    std::int64_t minimum = 0;

    World() {
        std::string content(static_cast<std::size_t>(kFileSize), '\0');
        // A fixed seed gives the same file and the same ranges on every run. The ranges are drawn
        // from the generator after it has filled the file, so a change of kFileSize moves them
        // too.
        std::uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (auto& c : content) c = static_cast<char>(next() >> 24);
        server.Put("book.pdf", content);
        // Scattered ranges in the order a reader would meet them, not sorted.
        for (int i = 0; i < kRanges; ++i) {
            // Lengths run from 512 to 8703 bytes, and taking the offset modulo the file size less
            // the length keeps each range inside the file. Ranges may overlap; minimum then counts
            // the shared bytes once for each range.
            std::int64_t length = 512 + next() % 8192;
            std::int64_t offset = next() % (kFileSize - length);
            spans.push_back({offset, length});
            minimum += length;
        }
        for (auto* cache : {&pieces, &offline}) cache->SetSizeLimit(1u << 30);
        pieces.SetDirectory((dir / "pieces").string());
        pieces.SetMode(3);
        offline.SetDirectory((dir / "offline").string());
        offline.SetMode(2);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// Every range is announced before the first read, so the buffer knows the whole list and can fetch
// ranges together. Reading follows the same order. A range of at most 8703 bytes fits the
// 16384-byte buffer; the inner loop is there for short reads, and a read that yields nothing ends
// that range.
void ReadSpans(V5R_Filebuf& buf, const std::vector<Span>& spans) {
    for (const auto& span : spans) buf.RequestRange(span.offset, span.length);
    std::vector<char> data(16384);
    for (const auto& span : spans) {
        buf.pubseekpos(span.offset);
        for (std::int64_t left = span.length; left > 0;) {
            auto got = buf.sgetn(data.data(), std::min<std::int64_t>(left, 16384));
            if (got <= 0) break;
            left -= got;
        }
    }
}

// Runs the reads, counting what nginx served for them.
template <typename Read>
void Measure(benchmark::State& state, V5R_CacheMgr* cache, bool clearEachTime, Read read) {
    World& world = TheWorld();
    v5r::SetStreamCacheMgr(cache);
    std::int64_t requests = 0;
    std::int64_t bytes = 0;
    std::int64_t connections = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the cache and the server's request log happens with the clock stopped.
        // ConnectionsOpened is a running total, so its value is noted here and subtracted after
        // the read.
        if (cache && clearEachTime) cache->Clear();
        world.server.ClearRequests();
        std::int64_t opened = platform::inet::ConnectionsOpened();
        state.ResumeTiming();
        read(world);
        state.PauseTiming();
        connections += platform::inet::ConnectionsOpened() - opened;
        for (const auto& request : world.server.Requests()) {
            ++requests;
            bytes += request.bodyBytes;
        }
        state.ResumeTiming();
    }
    // The stream cache is a global setting; taking it away here keeps this one out of the next
    // benchmark.
    v5r::SetStreamCacheMgr(nullptr);
    const auto runs = static_cast<double>(state.iterations());
    state.counters["requests"] = static_cast<double>(requests) / runs;
    state.counters["connections"] = static_cast<double>(connections) / runs;
    state.counters["body_bytes"] = static_cast<double>(bytes) / runs;
    state.counters["minimum_bytes"] = static_cast<double>(world.minimum);
    // Body bytes of an average run over the ranges' own total: 1,500,000 bytes sent for a minimum
    // of 1,000,000 gives 1.5.
    state.counters["overhead"] =
        static_cast<double>(bytes) / runs / static_cast<double>(world.minimum);
}

// A new buffer each time puts the opening into the measured time and carries nothing over from the
// run before.
void OpenAndRead(World& world) {
    V5R_Filebuf buf(1);
    buf.open(world.server.Url("book.pdf"), std::ios_base::in | std::ios_base::binary);
    ReadSpans(buf, world.spans);
}

void BM_RangesNoCache(benchmark::State& state) { Measure(state, nullptr, false, OpenAndRead); }

void BM_RangesOneRequestEach(benchmark::State& state) {
    // batch_ranges is shared by the whole process, so it is set back to 1 for the benchmarks that
    // follow.
    V5R_HttpProtocol::batch_ranges.Set(0);
    Measure(state, nullptr, false, OpenAndRead);
    V5R_HttpProtocol::batch_ranges.Set(1);
}

void BM_RangesPieceCacheCold(benchmark::State& state) {
    Measure(state, &TheWorld().pieces, true, OpenAndRead);
}

void BM_RangesPieceCacheWarm(benchmark::State& state) {
    World& world = TheWorld();
    world.pieces.Clear();
    v5r::SetStreamCacheMgr(&world.pieces);
    // This untimed pass fills the cache. Measure clears the request log and notes the connection
    // count afterwards, so the filling does not show in the counters.
    OpenAndRead(world);
    Measure(state, &world.pieces, false, OpenAndRead);
}

void BM_OfflineSecondOpen(benchmark::State& state) {
    World& world = TheWorld();
    world.offline.Clear();
    v5r::SetStreamCacheMgr(&world.offline);
    OpenAndRead(world);
    Measure(state, &world.offline, false, OpenAndRead);
}

BENCHMARK(BM_RangesNoCache)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RangesOneRequestEach)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RangesPieceCacheCold)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RangesPieceCacheWarm)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OfflineSecondOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
