// Power searches (the reverse search over a table's field indexes and flat file) against
// SQLite on the same listings.
//
// Builds a table of 1,000,000 listings (name, street, community, phone) as a flat file with
// keyed indexes on name, street and community, and the same rows as an SQLite table with an
// index on each of those columns (ANALYZEd, so that the planner picks the most selective).
// Three query kinds, as the reverse-search pane sends them:
//   0 surname and street: a surname and a whole street, narrowed by index intersection;
//   1 surname and community: the community has too many keys to intersect and is checked on
//     the records;
//   2 surname prefix with a plain phone prefix (checked on the records).
// Every query's hit count is compared with SQLite's before the timing.
//
//   bench_power_search [--benchmark_filter=...]      (VAROLIS_BENCH_LISTINGS overrides the count)

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchListings.h"
#include "bench/GeneratedListings.h"
#include "indexes/Database.h"
#include "indexes/IndexPowerSearch.h"
#include "support/keyed/V5R_MapFile.h"
#include "tests/testing/ScratchDir.h"

namespace {

using Criteria = std::vector<Kv::IndexPowerSearch::Criterion>;
using varolis::bench::Exec;
using varolis::bench::ListingCount;
using varolis::bench::FlatRecords;
using varolis::bench::GeneratedListing;
using varolis::bench::GeneratedListings;
using varolis::bench::Seconds;
using varolis::bench::WriteFieldIndex;
using varolis::bench::WriteFlatFile;
using varolis::testing::ScratchDir;

constexpr const char* kColumns[] = {"name", "street", "community", "phone"};
constexpr std::int32_t kPhoneNumber = 3;

struct Corpus {
    ScratchDir dir;
    std::vector<std::vector<std::string>> rows;
    std::string sqlitePath;
    double filesBuildSeconds = 0, sqliteBuildSeconds = 0;
    std::unique_ptr<Kv::Database> database;
    Kv::IndexPowerSearch* index = nullptr;
};

void BuildFiles(Corpus& c) {
    const FlatRecords records = WriteFlatFile(c.dir / "listings.txt", c.rows.size(), [&](std::size_t r) {
        const auto& row = c.rows[r];
        return row[0] + "|" + row[1] + "|" + row[2] + "|" + row[3];
    });
    for (std::size_t f = 0; f < 3; ++f) {
        WriteFieldIndex(c.dir / (std::string(kColumns[f]) + ".idx"), records,
                        [&](std::size_t r) { return c.rows[r][f]; });
    }
    std::ofstream(c.dir / "schema.sch", std::ios::binary)
        << "Table|Listings|listings.txt\r\nField|NAME|1|name.idx|\r\nField|STREET|2|street.idx|\r\n"
           "Field|COMMUNITY|5|community.idx|\r\nField|PHONE|3||\r\n";
}

void BuildSqlite(Corpus& c) {
    sqlite3* db = nullptr;
    sqlite3_open(c.sqlitePath.c_str(), &db);
    Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    Exec(db, "CREATE TABLE listing(name TEXT, street TEXT, community TEXT, phone TEXT);");
    Exec(db, "BEGIN;");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO listing VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
    for (const auto& row : c.rows) {
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_text(insert, i + 1, row[i].data(), static_cast<int>(row[i].size()),
                              SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT;");
    Exec(db,
         "CREATE INDEX by_name ON listing(name); CREATE INDEX by_street ON listing(street); "
         "CREATE INDEX by_community ON listing(community); ANALYZE;");
    sqlite3_close(db);
}

Corpus& TheCorpus() {
    static const std::unique_ptr<Corpus> corpus = [] {
        auto c = std::make_unique<Corpus>();
        const GeneratedListings generated(ListingCount());
        for (const GeneratedListing& l : generated.listings) {
            c->rows.push_back({generated.Surname(l) + ", " + generated.First(l),
                               std::to_string(l.house) + " " + generated.Street(l),
                               generated.Community(l), "555-" + std::to_string(l.line)});
        }
        c->sqlitePath = (c->dir / "listings.sqlite").string();
        c->filesBuildSeconds = Seconds([&] { BuildFiles(*c); });
        c->sqliteBuildSeconds = Seconds([&] { BuildSqlite(*c); });
        c->database =
            std::make_unique<Kv::Database>("Reverse", c->dir.path().string(), "schema.sch");
        c->index = dynamic_cast<Kv::IndexPowerSearch*>(c->database->GetTable(0)->FindIndex(7));
        return c;
    }();
    return *corpus;
}

// One reverse search: indexed criteria by field position, plain ones by field number.
struct Query {
    Criteria indexed;
    Criteria plain;
};

std::vector<Query> Queries(int kind, std::size_t count) {
    Corpus& c = TheCorpus();
    std::mt19937 gen(static_cast<unsigned>(7 + kind));
    std::vector<Query> queries;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& row = c.rows[gen() % c.rows.size()];
        const std::string surname = row[0].substr(0, row[0].find(','));
        if (kind == 0) queries.push_back({{{0, surname}, {1, row[1]}}, {}});
        if (kind == 1) queries.push_back({{{0, surname}, {2, row[2]}}, {}});
        if (kind == 2)
            queries.push_back({{{0, surname.substr(0, 4)}}, {{kPhoneNumber, row[3].substr(0, 6)}}});
    }
    return queries;
}

// The same query on SQLite: a prefix range per criterion.
class SqliteSearch {
public:
    SqliteSearch() {
        sqlite3_open_v2(TheCorpus().sqlitePath.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }
    ~SqliteSearch() {
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    std::size_t Run(const Query& query) {
        std::string sql = "SELECT rowid FROM listing WHERE 1";
        std::vector<std::string> values;
        for (const auto& c : query.indexed) {
            sql += std::string(" AND ") + kColumns[c.field] + " >= ? AND " + kColumns[c.field] +
                   " < ?";
            values.push_back(c.value);
            values.push_back(Next(c.value));
        }
        for (const auto& c : query.plain) {
            sql += " AND phone >= ? AND phone < ?";
            values.push_back(c.value);
            values.push_back(Next(c.value));
        }
        sqlite3_stmt* statement = Prepared(sql);
        for (std::size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].data(),
                              static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
        std::size_t hits = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) ++hits;
        sqlite3_reset(statement);
        return hits;
    }

private:
    static std::string Next(std::string prefix) {
        prefix.back() = static_cast<char>(prefix.back() + 1);
        return prefix;
    }
    sqlite3_stmt* Prepared(const std::string& sql) {
        for (auto& [text, statement] : statements_) {
            if (text == sql) return statement;
        }
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
        statements_.emplace_back(sql, statement);
        return statement;
    }

    sqlite3* db_ = nullptr;
    std::vector<std::pair<std::string, sqlite3_stmt*>> statements_;
};

std::size_t PowerSearch(const Query& query) {
    return TheCorpus().index->SearchByCriteria(query.indexed, nullptr, nullptr, query.plain).size();
}

void BM_Build(benchmark::State& state) {
    Corpus& c = TheCorpus();
    for (auto _ : state) {
    }
    state.counters["listings"] = static_cast<double>(c.rows.size());
    state.counters["files_build_s"] = c.filesBuildSeconds;
    state.counters["sqlite_build_s"] = c.sqliteBuildSeconds;
}
BENCHMARK(BM_Build)->Iterations(1)->Unit(benchmark::kMillisecond);

// Checks that both answer each query with as many listings, then times the power search.
void BM_PowerSearch(benchmark::State& state) {
    const auto queries = Queries(static_cast<int>(state.range(0)), 1000);
    TheCorpus().index->OpenTable();
    SqliteSearch sqlite;
    for (const Query& query : queries) {
        if (PowerSearch(query) != sqlite.Run(query)) {
            std::fprintf(stderr, "power search and SQLite disagree on %s\n",
                         query.indexed[0].value.c_str());
            std::abort();
        }
    }
    std::size_t searches = 0, hits = 0;
    for (auto _ : state) hits += PowerSearch(queries[searches++ % queries.size()]);
    TheCorpus().index->CloseTable();
    state.counters["hits_per_search"] = static_cast<double>(hits) / static_cast<double>(searches);
}
BENCHMARK(BM_PowerSearch)->ArgName("kind")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_SqliteSearch(benchmark::State& state) {
    const auto queries = Queries(static_cast<int>(state.range(0)), 1000);
    SqliteSearch sqlite;
    for (const Query& query : queries) sqlite.Run(query);
    std::size_t searches = 0, hits = 0;
    for (auto _ : state) hits += sqlite.Run(queries[searches++ % queries.size()]);
    state.counters["hits_per_search"] = static_cast<double>(hits) / static_cast<double>(searches);
}
BENCHMARK(BM_SqliteSearch)->ArgName("kind")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
