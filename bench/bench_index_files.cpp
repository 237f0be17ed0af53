// Search-index files against SQLite on the same data.
//
// Builds a keyed data file of 1,000,000 listing keys and a free-text index of 1,000,000
// listings (three words each), each beside its SQLite counterpart (BM_Build* time the builds
// again, one side against the other), then measures warm key lookups (latency and blocks read per
// lookup) and phrase queries; the same lookups run on an SQLite table with an index and the
// same queries on an FTS5 table, built from the same listings. A process that runs only the
// BM_Build<one> benchmarks generates the listings and builds nothing else, so that one build
// can be timed as a whole process against the other (BM_Listings alone gives the floor).
//
//   bench_index_files [--benchmark_filter=...]      (VAROLIS_BENCH_LISTINGS overrides the count)

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchListings.h"
#include "support/keyed/V5R_FreeTextIndex.h"
#include "support/keyed/V5R_MapFile.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::bench::Exec;
using varolis::bench::ListingCount;
using varolis::bench::MakeWord;
using varolis::bench::Seconds;

using varolis::testing::ScratchDir;

void PutWord(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift);
}

struct Listing {
    std::string surname, first, street;
};

// The generated listings, which every benchmark starts from.
struct Listings {
    ScratchDir dir;
    std::vector<Listing> listings;
    std::vector<std::string> keys;  // one unique key per listing
};

// The listings and the four files built from them, for the lookups and queries.
struct Corpus : Listings {
    std::string mapPath, wordsPath, dataPath, sqlitePath;
    double mapBuildSeconds = 0, textBuildSeconds = 0;
    double sqliteKeysBuildSeconds = 0, sqliteWordsBuildSeconds = 0;
    std::uint64_t mapBytes = 0, textBytes = 0, sqliteBytes = 0;
};

void BuildMapFile(const Listings& c, const std::string& path) {
    V5R_MapFile builder;
    builder.Create(path);
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
        std::string data;
        PutWord(data, 40);
        PutWord(data, static_cast<std::uint32_t>(i * 40));
        builder.AddRecord(static_cast<int>(c.keys[i].size()), c.keys[i].data(),
                          static_cast<int>(data.size()), data.data());
    }
    if (!builder.Finish(-1)) std::abort();
}

void BuildFreeText(const Listings& c, const std::string& wordsPath, const std::string& dataPath) {
    V5R_MapFile builder;
    builder.Create(wordsPath);
    std::FILE* data = std::fopen(dataPath.c_str(), "wb");
    std::uint32_t position = 1, offset = 0;
    for (const Listing& l : c.listings) {
        const std::string record = l.surname + " " + l.first + "|" + l.street + "|\r";
        std::fwrite(record.data(), 1, record.size(), data);
        std::int32_t x = 0;
        for (const std::string* word : {&l.surname, &l.first, &l.street}) {
            std::string key = *word;
            key += '\0';
            PutWord(key, position++);
            std::string occurrence("\x01\x00", 2);
            PutWord(occurrence, 1);
            for (std::int32_t v : {x, 0, x + 40, 10})
                PutWord(occurrence, static_cast<std::uint32_t>(v));
            PutWord(occurrence, static_cast<std::uint32_t>(record.size()));
            PutWord(occurrence, offset);
            occurrence += *word;
            builder.AddRecord(static_cast<int>(key.size()), key.data(),
                              static_cast<int>(occurrence.size()), occurrence.data());
            x += 50;
        }
        ++position;
        offset += static_cast<std::uint32_t>(record.size());
    }
    std::fclose(data);
    if (!builder.Finish(-1)) std::abort();
}

sqlite3* OpenForBuild(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    return db;
}

// The keyed table, as the keyed data file holds it: the listings' keys and data with an index
// on the key.
void BuildSqliteKeys(const Listings& c, const std::string& path) {
    sqlite3* db = OpenForBuild(path);
    Exec(db, "CREATE TABLE listing(key TEXT, data BLOB);");
    Exec(db, "BEGIN;");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO listing VALUES(?, ?)", -1, &insert, nullptr);
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
        std::string data;
        PutWord(data, 40);
        PutWord(data, static_cast<std::uint32_t>(i * 40));
        sqlite3_bind_text(insert, 1, c.keys[i].data(), static_cast<int>(c.keys[i].size()),
                          SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, data.data(), 8, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT;");
    Exec(db, "CREATE INDEX listing_key ON listing(key);");
    sqlite3_close(db);
}

// The free-text table, as the free-text index and its listing records hold it: FTS5 over
// each listing's name and street.
void BuildSqliteWords(const Listings& c, const std::string& path) {
    sqlite3* db = OpenForBuild(path);
    Exec(db, "CREATE VIRTUAL TABLE words USING fts5(name, street);");
    Exec(db, "BEGIN;");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO words VALUES(?, ?)", -1, &insert, nullptr);
    for (const Listing& l : c.listings) {
        const std::string name = l.surname + " " + l.first;
        sqlite3_bind_text(insert, 1, name.data(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, l.street.data(), static_cast<int>(l.street.size()),
                          SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT;");
    sqlite3_close(db);
}

void Generate(Listings& c) {
    std::mt19937 gen(20261214);
    std::vector<std::string> surnames, firsts, streets;
    for (int i = 0; i < 20000; ++i) surnames.push_back(MakeWord(gen, 3));
    for (int i = 0; i < 2000; ++i) firsts.push_back(MakeWord(gen, 2));
    for (int i = 0; i < 500; ++i) streets.push_back(MakeWord(gen, 2) + "ST");
    const std::size_t n = ListingCount();
    c.keys.reserve(n);
    c.listings.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        Listing l{surnames[gen() % surnames.size()], firsts[gen() % firsts.size()],
                  streets[gen() % streets.size()]};
        c.keys.push_back(l.surname + " " + l.first + " " + std::to_string(i));
        c.listings.push_back(std::move(l));
    }
}

// The listings alone: the builds below start from them, so that a process running only those
// builds spends nothing on the others.
Listings& TheListings() {
    static const std::unique_ptr<Listings> listings = [] {
        auto l = std::make_unique<Listings>();
        Generate(*l);
        return l;
    }();
    return *listings;
}

Corpus& TheCorpus() {
    static const std::unique_ptr<Corpus> corpus = [] {
        auto c = std::make_unique<Corpus>();
        Generate(*c);
        c->mapPath = (c->dir / "names.map").string();
        c->wordsPath = (c->dir / "words.map").string();
        c->dataPath = (c->dir / "listings.dat").string();
        c->sqlitePath = (c->dir / "listings.sqlite").string();
        c->mapBuildSeconds = Seconds([&] { BuildMapFile(*c, c->mapPath); });
        c->textBuildSeconds = Seconds([&] { BuildFreeText(*c, c->wordsPath, c->dataPath); });
        c->sqliteKeysBuildSeconds = Seconds([&] { BuildSqliteKeys(*c, c->sqlitePath); });
        c->sqliteWordsBuildSeconds = Seconds([&] { BuildSqliteWords(*c, c->sqlitePath); });
        c->mapBytes = std::filesystem::file_size(c->mapPath);
        c->textBytes =
            std::filesystem::file_size(c->wordsPath) + std::filesystem::file_size(c->dataPath);
        c->sqliteBytes = std::filesystem::file_size(c->sqlitePath);
        return c;
    }();
    return *corpus;
}

void BM_Build(benchmark::State& state) {
    Corpus& c = TheCorpus();
    for (auto _ : state) {
    }
    state.counters["keys"] = static_cast<double>(c.keys.size());
    state.counters["map_build_s"] = c.mapBuildSeconds;
    state.counters["map_MB"] = static_cast<double>(c.mapBytes) / 1e6;
    state.counters["freetext_build_s"] = c.textBuildSeconds;
    state.counters["freetext_MB"] = static_cast<double>(c.textBytes) / 1e6;
    // Like with like: the keyed file against the keyed table, the free-text index against the
    // FTS5 table, and both against both.
    state.counters["sqlite_keys_build_s"] = c.sqliteKeysBuildSeconds;
    state.counters["sqlite_fts5_build_s"] = c.sqliteWordsBuildSeconds;
    state.counters["map_over_sqlite_keys"] = c.mapBuildSeconds / c.sqliteKeysBuildSeconds;
    state.counters["freetext_over_fts5"] = c.textBuildSeconds / c.sqliteWordsBuildSeconds;
    state.counters["both_over_sqlite_both"] = (c.mapBuildSeconds + c.textBuildSeconds) /
                                              (c.sqliteKeysBuildSeconds + c.sqliteWordsBuildSeconds);
    state.counters["sqlite_MB"] = static_cast<double>(c.sqliteBytes) / 1e6;
}
BENCHMARK(BM_Build)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each build again into fresh files, as often as the benchmark asks, so that repetitions of
// ours and SQLite's can be interleaved (--benchmark_enable_random_interleaving) and their
// medians compared: wall time, and the CPU time of the whole process (our builds sort and
// compress on several threads, SQLite builds on one).
template <typename Build>
void TimeBuilds(benchmark::State& state, const std::vector<std::filesystem::path>& outputs,
                Build build) {
    Listings& c = TheListings();
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& output : outputs) std::filesystem::remove(output);
        state.ResumeTiming();
        build(c);
    }
    for (const auto& output : outputs) std::filesystem::remove(output);
    state.counters["listings"] = static_cast<double>(c.listings.size());
}

// The listings alone: what a process that runs one of the builds spends besides the build.
void BM_Listings(benchmark::State& state) {
    Listings& c = TheListings();
    for (auto _ : state) benchmark::DoNotOptimize(c.listings.data());
    state.counters["listings"] = static_cast<double>(c.listings.size());
}
BENCHMARK(BM_Listings)->Iterations(1);

void BM_BuildMapFile(benchmark::State& state) {
    const auto path = TheListings().dir / "build-names.map";
    TimeBuilds(state, {path}, [&](const Listings& c) { BuildMapFile(c, path.string()); });
}

void BM_BuildSqliteKeys(benchmark::State& state) {
    const auto path = TheListings().dir / "build-keys.sqlite";
    TimeBuilds(state, {path}, [&](const Listings& c) { BuildSqliteKeys(c, path.string()); });
}

void BM_BuildFreeText(benchmark::State& state) {
    const auto words = TheListings().dir / "build-words.map";
    const auto data = TheListings().dir / "build-listings.dat";
    TimeBuilds(state, {words, data},
               [&](const Listings& c) { BuildFreeText(c, words.string(), data.string()); });
}

void BM_BuildSqliteFts5(benchmark::State& state) {
    const auto path = TheListings().dir / "build-words.sqlite";
    TimeBuilds(state, {path}, [&](const Listings& c) { BuildSqliteWords(c, path.string()); });
}

BENCHMARK(BM_BuildMapFile)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSqliteKeys)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFreeText)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSqliteFts5)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Keys looked up: a fixed random sample, so both stores see the same probes.
std::vector<std::string> Probes(std::size_t count) {
    Corpus& c = TheCorpus();
    std::mt19937 gen(7);
    std::vector<std::string> probes;
    for (std::size_t i = 0; i < count; ++i) probes.push_back(c.keys[gen() % c.keys.size()]);
    return probes;
}

int FindOrAbort(V5R_MapFile& map, const std::string& key) {
    int record = 0;
    if (!map.Find(static_cast<int>(key.size()), key.data(), record)) std::abort();
    return record;
}

// Looks the probes up in turn for as long as the benchmark runs; counts blocks per lookup.
std::size_t RunLookups(benchmark::State& state, V5R_MapFile& map,
                       const std::vector<std::string>& probes) {
    const std::uint64_t readsBefore = map.GetBlockReads();
    std::size_t lookups = 0;
    for (auto _ : state) {
        const std::string& key = probes[lookups++ % probes.size()];
        int record = 0;
        if (!map.Find(static_cast<int>(key.size()), key.data(), record))
            state.SkipWithError("miss");
        benchmark::DoNotOptimize(map.GetData(record));
    }
    state.counters["blocks_per_lookup"] =
        static_cast<double>(map.GetBlockReads() - readsBefore) / static_cast<double>(lookups);
    return lookups;
}

void BM_MapFileLookup(benchmark::State& state) {
    Corpus& c = TheCorpus();
    const auto probes = Probes(100000);
    V5R_MapFile map;
    map.Attach(c.mapPath, 1);
    map.BeginAccess();
    // Warm: every probe looked up once before the timing, as the SQLite lookups below.
    for (const std::string& key : probes) FindOrAbort(map, key);
    const double warmUpBlocks = static_cast<double>(map.GetBlockReads());
    RunLookups(state, map, probes);
    state.counters["warm_up_blocks_per_lookup"] = warmUpBlocks / static_cast<double>(probes.size());
    state.counters["blocks"] = map.GetBlockCount();
    state.counters["cache_MB"] = static_cast<double>(map.GetCachedBytes()) / 1e6;
    map.EndAccess();
}
BENCHMARK(BM_MapFileLookup)->Unit(benchmark::kMicrosecond);

// The same lookups on the file served by a local nginx: one byte range per block read.
void BM_MapFileLookupOverHttp(benchmark::State& state) {
    Corpus& c = TheCorpus();
    const auto probes = Probes(100000);
    varolis::testing::NginxServer server;
    std::filesystem::create_symlink(c.mapPath, server.Root() / "names.map");
    V5R_MapFile map;
    map.Attach(server.Url("names.map"), 1);
    map.BeginAccess();
    server.ClearRequests();
    const double lookups = static_cast<double>(RunLookups(state, map, probes));
    map.EndAccess();
    std::int64_t bytes = 0;
    const auto requests = server.Requests();
    for (const auto& request : requests) bytes += request.bodyBytes;
    state.counters["requests_per_lookup"] = static_cast<double>(requests.size()) / lookups;
    state.counters["bytes_per_lookup"] = static_cast<double>(bytes) / lookups;
}
BENCHMARK(BM_MapFileLookupOverHttp)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_SqliteIndexLookup(benchmark::State& state) {
    Corpus& c = TheCorpus();
    const auto probes = Probes(100000);
    sqlite3* db = nullptr;
    sqlite3_open_v2(c.sqlitePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM listing WHERE key = ?", -1, &find, nullptr);
    auto lookUp = [find](const std::string& key) {
        sqlite3_bind_text(find, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const bool found = sqlite3_step(find) == SQLITE_ROW;
        benchmark::DoNotOptimize(sqlite3_column_blob(find, 0));
        sqlite3_reset(find);
        return found;
    };
    for (const std::string& key : probes) lookUp(key);
    std::size_t i = 0;
    for (auto _ : state) {
        if (!lookUp(probes[i++ % probes.size()])) state.SkipWithError("miss");
    }
    sqlite3_finalize(find);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteIndexLookup)->Unit(benchmark::kMicrosecond);

// Phrase queries: a surname followed by the beginning of a first name, as typed in the pane.
std::vector<std::string> Phrases(std::size_t count) {
    Corpus& c = TheCorpus();
    std::mt19937 gen(11);
    std::vector<std::string> phrases;
    for (std::size_t i = 0; i < count; ++i) {
        const Listing& l = c.listings[gen() % c.listings.size()];
        phrases.push_back(l.surname + " " + l.first.substr(0, 3));
    }
    return phrases;
}

void BM_FreeTextQuery(benchmark::State& state) {
    Corpus& c = TheCorpus();
    const auto phrases = Phrases(1000);
    V5R_FreeTextIndex index;
    index.Open(c.wordsPath, c.dataPath, "");
    index.BeginAccess();
    // Warm: every phrase searched once before the timing, as FTS5's below, so that every
    // listing count is timed warm (at 100,000 listings the timed runs repeat the phrases
    // anyway; at 1,000,000 they would not).
    for (std::string query : phrases) {
        V5R_FreeTextIndex::Hits found;
        bool allUsed = false, tooMany = false;
        index.Search(query, found, allUsed, tooMany);
    }
    std::size_t i = 0, hits = 0, queries = 0;
    const std::uint64_t readsBefore = index.GetBlockReads();
    for (auto _ : state) {
        std::string query = phrases[i++ % phrases.size()];
        V5R_FreeTextIndex::Hits found;
        bool allUsed = false, tooMany = false;
        index.Search(query, found, allUsed, tooMany);
        hits += found.size();
        ++queries;
    }
    state.counters["hits_per_query"] = static_cast<double>(hits) / static_cast<double>(queries);
    state.counters["blocks_per_query"] = static_cast<double>(index.GetBlockReads() - readsBefore) /
                                         static_cast<double>(queries);
    state.counters["cache_MB"] = static_cast<double>(index.GetCachedBytes()) / 1e6;
    index.EndAccess();
}
BENCHMARK(BM_FreeTextQuery)->Unit(benchmark::kMicrosecond);

void BM_SqliteFts5Query(benchmark::State& state) {
    Corpus& c = TheCorpus();
    const auto phrases = Phrases(1000);
    sqlite3* db = nullptr;
    sqlite3_open_v2(c.sqlitePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* match = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM words WHERE words MATCH ? ORDER BY rowid", -1, &match,
                       nullptr);
    auto run = [match](const std::string& text) {
        const std::string phrase = "\"" + text + "\" *";
        sqlite3_bind_text(match, 1, phrase.data(), static_cast<int>(phrase.size()),
                          SQLITE_TRANSIENT);
        std::size_t found = 0;
        while (sqlite3_step(match) == SQLITE_ROW) ++found;
        sqlite3_reset(match);
        return found;
    };
    for (const std::string& phrase : phrases) run(phrase);
    std::size_t i = 0, hits = 0, queries = 0;
    for (auto _ : state) {
        hits += run(phrases[i++ % phrases.size()]);
        ++queries;
    }
    state.counters["hits_per_query"] = static_cast<double>(hits) / static_cast<double>(queries);
    sqlite3_finalize(match);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteFts5Query)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
