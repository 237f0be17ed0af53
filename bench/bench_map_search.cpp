// Map-file index searches against SQLite on the same listings.
//
// Builds a names map file of 1,000,000 listings ("SURNAME, FIRST" keys with listing records),
// then measures, through the map-file index: a white-pages name search (the jump to a name), a
// keyword name search (every listing of a name, in either word order) and a heading search
// (the run of keys that begin with a surname, up to the result limit); locally and over a
// local nginx (requests and bytes per search). The same searches run on an SQLite table with
// an index on the key (range scans) and on an FTS5 table, built from the same listings.
//
//   bench_map_search [--benchmark_filter=...]      (VAROLIS_BENCH_LISTINGS overrides the count)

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
#include "indexes/IndexKVMapFile.h"
#include "support/keyed/V5R_MapFile.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::bench::Exec;
using varolis::bench::ListingCount;
using varolis::bench::MakeWord;
using varolis::bench::Seconds;

using varolis::testing::ScratchDir;

struct Listing {
    std::string surname, first;
};

struct Corpus {
    ScratchDir dir;
    std::vector<Listing> listings;
    std::string mapPath, sqlitePath;
    double mapBuildSeconds = 0, sqliteBuildSeconds = 0;
    std::uint64_t mapBytes = 0, sqliteBytes = 0;
};

std::string Key(const Listing& l) { return l.surname + ", " + l.first; }

// A listing record: sequence number, page, corners of its line.
std::string Data(std::size_t i) {
    const auto line = static_cast<int>(i % 80);
    return std::to_string(i) + "|" + std::to_string(1 + i / 160) + "|40|" +
           std::to_string(60 + line * 9) + "|300|" + std::to_string(68 + line * 9) + "|";
}

void BuildMapFile(Corpus& c) {
    V5R_MapFile builder;
    builder.Create(c.mapPath);
    for (std::size_t i = 0; i < c.listings.size(); ++i) {
        const std::string key = Key(c.listings[i]);
        const std::string data = Data(i);
        builder.AddRecord(static_cast<int>(key.size()), key.data(), static_cast<int>(data.size()),
                          data.data());
    }
    if (!builder.Finish(0)) std::abort();
}

void BuildSqlite(Corpus& c) {
    sqlite3* db = nullptr;
    sqlite3_open(c.sqlitePath.c_str(), &db);
    Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    Exec(db, "CREATE TABLE listing(key TEXT, data TEXT);");
    Exec(db, "CREATE VIRTUAL TABLE words USING fts5(surname, first);");
    Exec(db, "BEGIN;");
    sqlite3_stmt* insertKey = nullptr;
    sqlite3_stmt* insertText = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO listing VALUES(?, ?)", -1, &insertKey, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO words VALUES(?, ?)", -1, &insertText, nullptr);
    for (std::size_t i = 0; i < c.listings.size(); ++i) {
        const Listing& l = c.listings[i];
        const std::string key = Key(l);
        const std::string data = Data(i);
        sqlite3_bind_text(insertKey, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insertKey, 2, data.data(), static_cast<int>(data.size()),
                          SQLITE_TRANSIENT);
        sqlite3_step(insertKey);
        sqlite3_reset(insertKey);
        sqlite3_bind_text(insertText, 1, l.surname.data(), static_cast<int>(l.surname.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insertText, 2, l.first.data(), static_cast<int>(l.first.size()),
                          SQLITE_STATIC);
        sqlite3_step(insertText);
        sqlite3_reset(insertText);
    }
    sqlite3_finalize(insertKey);
    sqlite3_finalize(insertText);
    Exec(db, "COMMIT;");
    Exec(db, "CREATE INDEX listing_key ON listing(key);");
    sqlite3_close(db);
}

Corpus& TheCorpus() {
    static const std::unique_ptr<Corpus> corpus = [] {
        auto c = std::make_unique<Corpus>();
        std::mt19937 gen(20261214);
        std::vector<std::string> surnames, firsts;
        for (int i = 0; i < 20000; ++i) surnames.push_back(MakeWord(gen, 3));
        for (int i = 0; i < 2000; ++i) firsts.push_back(MakeWord(gen, 2));
        const std::size_t n = ListingCount();
        for (std::size_t i = 0; i < n; ++i)
            c->listings.push_back(
                {surnames[gen() % surnames.size()], firsts[gen() % firsts.size()]});
        c->mapPath = (c->dir / "names.map").string();
        c->sqlitePath = (c->dir / "listings.sqlite").string();
        c->mapBuildSeconds = Seconds([&] { BuildMapFile(*c); });
        c->sqliteBuildSeconds = Seconds([&] { BuildSqlite(*c); });
        c->mapBytes = std::filesystem::file_size(c->mapPath);
        c->sqliteBytes = std::filesystem::file_size(c->sqlitePath);
        return c;
    }();
    return *corpus;
}

void BM_Build(benchmark::State& state) {
    Corpus& c = TheCorpus();
    for (auto _ : state) {
    }
    state.counters["listings"] = static_cast<double>(c.listings.size());
    state.counters["map_build_s"] = c.mapBuildSeconds;
    state.counters["map_MB"] = static_cast<double>(c.mapBytes) / 1e6;
    state.counters["sqlite_build_s"] = c.sqliteBuildSeconds;
    state.counters["sqlite_MB"] = static_cast<double>(c.sqliteBytes) / 1e6;
}
BENCHMARK(BM_Build)->Iterations(1)->Unit(benchmark::kMillisecond);

// Queries as typed: a name in first-last order, or the beginning of a surname.
enum class Query { kName, kHeading };

std::vector<std::string> Queries(Query kind, std::size_t count) {
    Corpus& c = TheCorpus();
    std::mt19937 gen(kind == Query::kName ? 7 : 11);
    std::vector<std::string> queries;
    for (std::size_t i = 0; i < count; ++i) {
        const Listing& l = c.listings[gen() % c.listings.size()];
        queries.push_back(kind == Query::kName ? l.surname + " " + l.first
                                               : l.surname.substr(0, 4));
    }
    return queries;
}

// The index kinds measured: the white-pages name index, the same in keyword mode, and a
// heading index over the same file.
enum class Search { kName, kKeyword, kHeading };

// An index that tells how many blocks its reader read.
class CountingIndex : public Kv::IndexKVMapFile {
public:
    using IndexKVMapFile::IndexKVMapFile;
    std::uint64_t BlockReads() { return Reader().GetBlockReads(); }
};

std::unique_ptr<CountingIndex> MakeIndex(Search search, const std::string& path) {
    const std::int32_t roleId = search == Search::kHeading ? 2 : 1;
    auto index =
        std::make_unique<CountingIndex>("Names", roleId, 5, "enu", path, "names.map", false);
    index->SetKeywordMode(search == Search::kKeyword);
    return index;
}

std::size_t RunSearches(benchmark::State& state, Kv::IndexKVMapFile& index,
                        const std::vector<std::string>& queries) {
    std::size_t searches = 0, hits = 0;
    for (auto _ : state) {
        bool exact = false, truncated = false;
        hits += index.Search(queries[searches++ % queries.size()], &exact, &truncated).size();
    }
    state.counters["hits_per_search"] =
        static_cast<double>(hits) / static_cast<double>(std::max<std::size_t>(searches, 1));
    return searches;
}

void BM_MapSearch(benchmark::State& state) {
    const auto search = static_cast<Search>(state.range(0));
    const auto queries =
        Queries(search == Search::kHeading ? Query::kHeading : Query::kName, 10000);
    auto index = MakeIndex(search, TheCorpus().mapPath);
    // Warm: every query once before the timing, as the SQLite searches below.
    for (const std::string& query : queries) index->Search(query, nullptr, nullptr);
    RunSearches(state, *index, queries);
}
BENCHMARK(BM_MapSearch)
    ->ArgName("name0_keyword1_heading2")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMicrosecond);

// The same searches on the file served by a local nginx, each block read once over the wire.
void BM_MapSearchOverHttp(benchmark::State& state) {
    const auto search = static_cast<Search>(state.range(0));
    const auto queries =
        Queries(search == Search::kHeading ? Query::kHeading : Query::kName, 10000);
    varolis::testing::NginxServer server;
    std::filesystem::create_symlink(TheCorpus().mapPath, server.Root() / "names.map");
    auto index = MakeIndex(search, server.Url("names.map"));
    index->Open();
    server.ClearRequests();
    const std::uint64_t before = index->BlockReads();
    const double searches = static_cast<double>(RunSearches(state, *index, queries));
    state.counters["blocks_per_search"] =
        static_cast<double>(index->BlockReads() - before) / searches;
    std::int64_t bytes = 0;
    const auto requests = server.Requests();
    for (const auto& request : requests) bytes += request.bodyBytes;
    state.counters["requests_per_search"] = static_cast<double>(requests.size()) / searches;
    state.counters["bytes_per_search"] = static_cast<double>(bytes) / searches;
}
BENCHMARK(BM_MapSearchOverHttp)
    ->ArgName("name0_keyword1_heading2")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

// The names of the map-file searches as SQLite range scans on the indexed key column: the
// first key at or after the name, or the keys that begin with a prefix (up to 250).
void BM_SqliteIndexSearch(benchmark::State& state) {
    const bool heading = state.range(0) == 2;
    const auto queries = Queries(heading ? Query::kHeading : Query::kName, 10000);
    sqlite3* db = nullptr;
    sqlite3_open_v2(TheCorpus().sqlitePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db,
                       heading ? "SELECT rowid, data FROM listing WHERE key >= ?1 AND key < ?2 "
                                 "ORDER BY key LIMIT 250"
                               : "SELECT rowid, data FROM listing WHERE key >= ?1 ORDER BY key "
                                 "LIMIT 1",
                       -1, &find, nullptr);
    std::size_t searches = 0, hits = 0;
    auto run = [&](const std::string& query) {
        std::string from = query, to = query;
        if (!heading) {
            const auto blank = from.find(' ');
            from = from.substr(0, blank) + ", " + from.substr(blank + 1);
        }
        to.back() = static_cast<char>(to.back() + 1);
        sqlite3_bind_text(find, 1, from.data(), static_cast<int>(from.size()), SQLITE_TRANSIENT);
        if (heading)
            sqlite3_bind_text(find, 2, to.data(), static_cast<int>(to.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(find) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(find, 1));
            ++hits;
        }
        sqlite3_reset(find);
    };
    for (const std::string& query : queries) run(query);
    hits = 0;
    for (auto _ : state) {
        run(queries[searches++ % queries.size()]);
    }
    state.counters["hits_per_search"] =
        static_cast<double>(hits) / static_cast<double>(std::max<std::size_t>(searches, 1));
    sqlite3_finalize(find);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteIndexSearch)
    ->ArgName("name0_heading2")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

// The keyword name search as an FTS5 query: listings holding both words, up to 250.
void BM_SqliteFts5NameSearch(benchmark::State& state) {
    const auto queries = Queries(Query::kName, 10000);
    sqlite3* db = nullptr;
    sqlite3_open_v2(TheCorpus().sqlitePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* match = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM words WHERE words MATCH ? ORDER BY rowid LIMIT 250",
                       -1, &match, nullptr);
    std::size_t searches = 0, hits = 0;
    auto run = [&](const std::string& query) {
        const auto blank = query.find(' ');
        const std::string phrase =
            "\"" + query.substr(0, blank) + "\"* AND \"" + query.substr(blank + 1) + "\"*";
        sqlite3_bind_text(match, 1, phrase.data(), static_cast<int>(phrase.size()),
                          SQLITE_TRANSIENT);
        while (sqlite3_step(match) == SQLITE_ROW) ++hits;
        sqlite3_reset(match);
    };
    for (const std::string& query : queries) run(query);
    hits = 0;
    for (auto _ : state) run(queries[searches++ % queries.size()]);
    state.counters["hits_per_search"] =
        static_cast<double>(hits) / static_cast<double>(std::max<std::size_t>(searches, 1));
    sqlite3_finalize(match);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteFts5NameSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
