// Searches of a section's free-text index against SQLite on the same listings.
//
// Builds a book of 1,000,000 listings (name, heading, street; VAROLIS_BENCH_LISTINGS overrides
// the count) as a keyword index and a listings file, and the same listings as an SQLite word
// table with an index and as an FTS5 table. Each search finds the matching listings (up to the
// application's hit limit of 25,000) and reads the records of the first 20, as a result list
// shows them:
//   name     a surname and first name in a row
//   heading  one heading word (thousands of listings)
//   keyword  a heading and the beginning of a street name in a row
// locally (warm), over the local nginx with a fresh index per search (requests and bytes per
// search from nginx's log), on SQLite's indexed word table and on its FTS5 table.
//
//   bench_index_search [--benchmark_filter=...]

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
#include "indexes/IndexKVFreeText.h"
#include "support/keyed/V5R_MapFile.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::bench::Exec;
using varolis::bench::ListingCount;
using varolis::bench::MakeWord;
using varolis::bench::Seconds;

using varolis::testing::NginxServer;
using varolis::testing::ScratchDir;

// The index and the SQLite runs share this bound, so both read the same number of records per
// search.
constexpr std::size_t kShown = 20;

// Appends the value with its high byte first: 258 becomes 00 00 01 02. Byte-wise comparison of two
// such words therefore gives their numeric order.
void PutWord(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift);
}

struct Listing {
    std::string surname, first, heading, street;
    // The pointers refer to this listing's own strings and hold only while it stays in place.
    // Their order sets the word positions in both builders, which puts the surname next to the
    // first name and the heading next to the street.
    std::vector<const std::string*> Words() const { return {&surname, &first, &heading, &street}; }
};

// The listings stay in memory after the build because the queries are drawn from them.
struct Book {
    ScratchDir dir;
    std::vector<Listing> listings;
    std::string sqlitePath;
    double buildSeconds = 0;
    double sqliteBuildSeconds = 0;
};

// The listings file and the keyword index in the layout of tools/make_free_text_index.py.
void BuildIndex(Book& b) {
    V5R_MapFile builder;
    builder.Create((b.dir / "keywords.map").string());
    std::FILE* data = std::fopen((b.dir / "listings.dat").c_str(), "wb");
    // Each listing takes four positions and skips one: listing 0 has 1 to 4, listing 1 has 6 to 9.
    // Position and offset are 32-bit, so the listings file has to stay below 4 GiB.
    std::uint32_t position = 1;
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < b.listings.size(); ++i) {
        const Listing& l = b.listings[i];
        // Forty listings share a page, counted from 0: listing 39 is on page 0, listing 40 on page
        // 1.
        const std::uint32_t page = static_cast<std::uint32_t>(i / 40);
        const std::string record = l.surname + " " + l.first + "|" + l.heading + "|" +
                                   std::to_string(page) + "|40|60|290|74|HARBOUR|0|0|" +
                                   std::to_string(page) + "|40|60|290|74|555 123 4567|" + l.street;
        std::fwrite(record.data(), 1, record.size(), data);
        std::fwrite("\r\n", 1, 2, data);
        std::uint32_t x = 40;
        for (const std::string* word : l.Words()) {
            std::string key = *word;
            // The key is the word, a zero byte and the position. The zero keeps a word apart from
            // longer words that begin with it, and the position makes the key unique when the word
            // repeats. SMITH at position 7 gives 5 + 1 + 4 = 10 bytes.
            key += '\0';
            PutWord(key, position++);
            // The fixed part is 2 bytes followed by seven 4-byte words: page, four coordinates,
            // record length and record offset. That is 30 bytes, and the word itself follows up to
            // the end.
            std::string occurrence("\x01\x02", 2);
            PutWord(occurrence, page);
            for (std::uint32_t v : {x, 60u, x + 40, 74u}) PutWord(occurrence, v);
            // The length leaves out the line end, but the offset step below counts it: a record of
            // 100 bytes at offset 0 puts the next one at 102.
            PutWord(occurrence, static_cast<std::uint32_t>(record.size()));
            PutWord(occurrence, offset);
            occurrence += *word;
            // Keys are added in listing order, not in sorted order.
            builder.AddRecord(static_cast<int>(key.size()), key.data(),
                              static_cast<int>(occurrence.size()), occurrence.data());
            x += 50;
        }
        // The unused position keeps the street of one listing and the surname of the next from
        // counting as words in a row.
        ++position;
        offset += static_cast<std::uint32_t>(record.size() + 2);
    }
    std::fclose(data);
    // A failed build ends the program, so no search is timed on an incomplete index.
    if (!builder.Finish(0)) std::abort();
}

// The caller owns the statement and must finalize it before closing the database. An SQL error
// ends the program, so the result needs no check.
sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
    return statement;
}

// Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text during the call, which lets
// callers pass temporaries such as a record joined on the spot.
void Bind(sqlite3_stmt* statement, int i, const std::string& text) {
    sqlite3_bind_text(statement, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// listing: the records; word: one row per word at its position, indexed by word; fts: the
// name, heading and street of each listing.
void BuildSqlite(Book& b) {
    sqlite3* db = nullptr;
    sqlite3_open(b.sqlitePath.c_str(), &db);
    // Without a rollback journal or syncing, a crash can leave a broken file. That is acceptable
    // here because the database is built anew by the run that uses it.
    Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    Exec(db, "CREATE TABLE listing(id INTEGER PRIMARY KEY, record TEXT);");
    // An INTEGER PRIMARY KEY is the table's rowid, so finding the word at the next position is a
    // direct lookup that needs no further index.
    Exec(db, "CREATE TABLE word(position INTEGER PRIMARY KEY, word TEXT, listing INTEGER);");
    Exec(db, "CREATE VIRTUAL TABLE fts USING fts5(name, heading, street);");
    // One transaction spans all the inserts; otherwise each would be a transaction of its own.
    Exec(db, "BEGIN;");
    sqlite3_stmt* listing = Prepare(db, "INSERT INTO listing VALUES(?, ?)");
    sqlite3_stmt* word = Prepare(db, "INSERT INTO word VALUES(?, ?, ?)");
    sqlite3_stmt* fts =
        Prepare(db, "INSERT INTO fts(rowid, name, heading, street) VALUES(?,?,?,?)");
    std::int64_t position = 1;
    for (std::size_t i = 0; i < b.listings.size(); ++i) {
        const Listing& l = b.listings[i];
        // The listing's index serves as listing.id, word.listing and the FTS5 rowid, so an id
        // found by either kind of search fetches its record the same way.
        const auto id = static_cast<std::int64_t>(i);
        sqlite3_bind_int64(listing, 1, id);
        Bind(listing, 2, l.surname + " " + l.first + "|" + l.heading + "|" + l.street);
        sqlite3_step(listing);
        // A statement must be reset before it can take new values for the next row.
        sqlite3_reset(listing);
        for (const std::string* w : l.Words()) {
            sqlite3_bind_int64(word, 1, position++);
            Bind(word, 2, *w);
            sqlite3_bind_int64(word, 3, id);
            sqlite3_step(word);
            sqlite3_reset(word);
        }
        // The same gap as in BuildIndex, so that both sides agree on which words are neighbours.
        ++position;
        sqlite3_bind_int64(fts, 1, id);
        Bind(fts, 2, l.surname + " " + l.first);
        Bind(fts, 3, l.heading);
        Bind(fts, 4, l.street);
        sqlite3_step(fts);
        sqlite3_reset(fts);
    }
    for (sqlite3_stmt* s : {listing, word, fts}) sqlite3_finalize(s);
    Exec(db, "COMMIT;");
    // Created after the inserts, the index is built in one pass and not updated for each row. Its
    // cost still counts in the SQLite build time.
    Exec(db, "CREATE INDEX word_word ON word(word);");
    sqlite3_close(db);
}

// The hit limit the application sets at start-up.
constexpr int kHitLimit = 25000;

// The first caller builds the book and later calls return the same one. The benchmarks call this
// before their timed loops, so the build does not enter their times.
Book& TheBook() {
    static const std::unique_ptr<Book> book = [] {
        V5R_FreeTextIndex::hitLimit.Set(kHitLimit);
        auto b = std::make_unique<Book>();
        // The fixed seed gives the same book in each run with the same count, so results can be
        // compared between runs.
        std::mt19937 gen(20261214);
        std::vector<std::string> surnames, firsts, headings, streets;
        // The list sizes set the hit counts. With 1,000,000 listings a surname occurs about 50
        // times and a heading about 3,300 times, well below the hit limit; a heading would reach
        // it at around 7.5 million listings.
        for (int i = 0; i < 20000; ++i) surnames.push_back(MakeWord(gen, 3));
        for (int i = 0; i < 2000; ++i) firsts.push_back(MakeWord(gen, 2));
        for (int i = 0; i < 300; ++i) headings.push_back(MakeWord(gen, 2) + "ERS");
        for (int i = 0; i < 500; ++i) streets.push_back(MakeWord(gen, 2) + "ST");
        for (std::size_t i = 0; i < ListingCount(); ++i) {
            // Braced initializers are evaluated from left to right, which fixes the order of the
            // four draws. As arguments of an ordinary function call they could be drawn in another
            // order.
            b->listings.push_back({surnames[gen() % surnames.size()], firsts[gen() % firsts.size()],
                                   headings[gen() % headings.size()],
                                   streets[gen() % streets.size()]});
        }
        b->sqlitePath = (b->dir / "listings.sqlite").string();
        b->buildSeconds = Seconds([&] { BuildIndex(*b); });
        b->sqliteBuildSeconds = Seconds([&] { BuildSqlite(*b); });
        return b;
    }();
    return *book;
}

// The folder is put before the file names as it stands, so it must bring its own separator. It may
// be a disk folder or a server URL.
Kv::RecordedIndex::Record KeywordRecord(const std::string& folder) {
    Kv::RecordedIndex::Record record;
    record.name = "Keywords";
    record.roleId = 8;
    record.sectionType = 4;
    record.kind = Kv::Index::kFreeText;
    record.files.main = folder + "keywords.map";
    record.files.flat = folder + "listings.dat";
    return record;
}

// The value is also part of the query seed, so reordering the kinds changes which queries are
// drawn.
enum Search { kName, kHeading, kKeyword };

// The queries of one search kind, as words for SQLite: the words in a row, the last one a
// prefix for the keyword search.
struct Query {
    std::string text;
    std::vector<std::string> words;
};

std::vector<Query> Queries(Search search, std::size_t count) {
    const Book& b = TheBook();
    // The seed depends only on the kind, so the local, HTTP and SQLite runs of one kind go through
    // the same queries in the same order.
    std::mt19937 gen(11 + static_cast<unsigned>(search));
    std::vector<Query> queries;
    for (std::size_t i = 0; i < count; ++i) {
        // Queries come from real listings, so each has at least one match. The book must not be
        // empty, as the draw is taken modulo its size.
        const Listing& l = b.listings[gen() % b.listings.size()];
        switch (search) {
            case kName:
                queries.push_back({l.surname + " " + l.first, {l.surname, l.first}});
                break;
            case kHeading:
                queries.push_back({l.heading, {l.heading}});
                break;
            case kKeyword:
                // A listing with PLUMBERS and RIVERST gives the text "PLUMBERS RIVE". The two
                // stand at neighbouring positions in the index, so they count as words in a row.
                queries.push_back(
                    {l.heading + " " + l.street.substr(0, 4), {l.heading, l.street.substr(0, 4)}});
                break;
        }
    }
    return queries;
}

// One search: the hits, then the records of the first ones.
std::size_t SearchIndex(Kv::IndexKVFreeText& index, const Query& query) {
    // The search gets a copy, which keeps the query unchanged for the next time round.
    std::string text = query.text;
    const auto hits = index.FindMatches(text, nullptr, nullptr);
    const std::size_t shown = std::min(hits.size(), kShown);
    // The last argument is the index of the last record shown: 19 for 20 or more hits, 4 for five
    // hits and -1 for none.
    index.PrefetchHits(hits, 0, static_cast<std::int32_t>(shown) - 1);
    index.BeginAccess();
    // DoNotOptimize keeps the compiler from dropping reads whose results are not used.
    for (std::size_t i = 0; i < shown; ++i) benchmark::DoNotOptimize(index.GetRecordText(hits[i]));
    index.EndAccess();
    return hits.size();
}

void RunLocal(benchmark::State& state, Search search) {
    Book& b = TheBook();
    const auto queries = Queries(search, 1000);
    Kv::IndexKVFreeText index(KeywordRecord(b.dir.path().string() + "/"));
    // One untimed pass over all queries fills the caches. Its hits are not added to the counter.
    for (const Query& query : queries) SearchIndex(index, query);
    std::size_t i = 0, hits = 0;
    // The counter goes on rising while the modulo wraps the query, so afterwards it equals the
    // number of timed searches.
    for (auto _ : state) hits += SearchIndex(index, queries[i++ % queries.size()]);
    state.counters["hits_per_search"] = static_cast<double>(hits) / static_cast<double>(i);
}

void RunOverHttp(benchmark::State& state, Search search) {
    Book& b = TheBook();
    NginxServer server;
    // The links let nginx serve the very files the local run reads, without copying them.
    for (const char* name : {"keywords.map", "listings.dat"})
        std::filesystem::create_symlink(b.dir / name, server.Root() / name);
    const auto queries = Queries(search, 1000);
    // Clearing the log here leaves only the requests of the timed loop to be counted.
    server.ClearRequests();
    std::size_t i = 0;
    for (auto _ : state) {
        // Creating the index inside the loop makes its opening part of the time and the requests,
        // and nothing it holds carries over to the next search.
        Kv::IndexKVFreeText index(KeywordRecord(server.Url("")));
        SearchIndex(index, queries[i++ % queries.size()]);
    }
    std::int64_t bytes = 0;
    const auto requests = server.Requests();
    // Only response bodies are summed; headers are not part of the figure.
    for (const auto& request : requests) bytes += request.bodyBytes;
    state.counters["requests_per_search"] =
        static_cast<double>(requests.size()) / static_cast<double>(i);
    state.counters["kB_per_search"] = static_cast<double>(bytes) / 1e3 / static_cast<double>(i);
}

// SQLite: the listing ids of the words in a row through the word index, then the first
// records.
class SqliteSearch {
public:
    explicit SqliteSearch(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        // The limit in these queries is one above kHitLimit and is written out in the SQL, so a
        // change to kHitLimit has to be repeated here.
        one_ = Prepare(db_, "SELECT listing FROM word WHERE word = ?1 LIMIT 25001");
        // The join pairs each occurrence of the first word with the word one position later. The
        // gap between listings guarantees that both belong to the same one.
        two_ = Prepare(db_,
                       "SELECT a.listing FROM word a JOIN word b ON b.position = a.position + 1 "
                       "WHERE a.word = ?1 AND b.word = ?2 LIMIT 25001");
        // The prefix is expressed as a half-open range, which the index on word can answer
        // directly.
        prefix_ = Prepare(db_,
                          "SELECT a.listing FROM word a JOIN word b ON b.position = a.position + 1 "
                          "WHERE a.word = ?1 AND b.word >= ?2 AND b.word < ?3 LIMIT 25001");
        fts_ = Prepare(db_, "SELECT rowid FROM fts WHERE fts MATCH ?1 LIMIT 25001");
        record_ = Prepare(db_, "SELECT record FROM listing WHERE id = ?1");
    }
    ~SqliteSearch() {
        // SQLite refuses to close a connection that still has open statements, so they go first.
        for (sqlite3_stmt* s : {one_, two_, prefix_, fts_, record_}) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    // A copy would finalize the same statements and close the same connection a second time.
    SqliteSearch(const SqliteSearch&) = delete;
    SqliteSearch& operator=(const SqliteSearch&) = delete;

    std::size_t Indexed(Search search, const Query& query) {
        sqlite3_stmt* s = search == kHeading ? one_ : search == kName ? two_ : prefix_;
        Bind(s, 1, query.words[0]);
        if (search == kName) Bind(s, 2, query.words[1]);
        if (search == kKeyword) {
            std::string end = query.words[1];
            // Raising the last character gives the end of the range: RIVE becomes RIVF, and the
            // words from RIVE up to but not including RIVF are those that begin with RIVE. The
            // prefix must not be empty.
            ++end.back();
            Bind(s, 2, query.words[1]);
            Bind(s, 3, end);
        }
        return Finish(s);
    }
    std::size_t Fts(Search search, const Query& query) {
        // The heading and the street are columns of their own, which an FTS5 phrase does not
        // cross: the keyword search asks for the heading in its column and the street prefix in
        // the street's, as the program's search does (a prefix in every column would also
        // match names and headings).
        std::string match = "\"" + query.text + "\"";
        if (search == kKeyword) {
            // For PLUMBERS and RIVE this gives heading : "PLUMBERS" AND street : RIVE*. The prefix
            // is unquoted, so it has to be a plain word without FTS5 operators or punctuation.
            match = "heading : \"" + query.words[0] + "\" AND street : " + query.words[1] + "*";
        }
        Bind(fts_, 1, match);
        return Finish(fts_);
    }

private:
    // Runs a statement whose values are already bound. All ids are collected before the first
    // records are read, as SearchIndex does with its hits, and the count returned covers all of
    // them.
    std::size_t Finish(sqlite3_stmt* s) {
        std::vector<std::int64_t> ids;
        while (sqlite3_step(s) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(s, 0));
        // The reset frees the statement to take the values of the next search.
        sqlite3_reset(s);
        for (std::size_t i = 0; i < std::min(ids.size(), kShown); ++i) {
            sqlite3_bind_int64(record_, 1, ids[i]);
            if (sqlite3_step(record_) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_text(record_, 0));
            // The text pointer from SQLite is valid only until this reset, so the column has to be
            // read before it.
            sqlite3_reset(record_);
        }
        return ids.size();
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* one_ = nullptr;
    sqlite3_stmt* two_ = nullptr;
    sqlite3_stmt* prefix_ = nullptr;
    sqlite3_stmt* fts_ = nullptr;
    sqlite3_stmt* record_ = nullptr;
};

void RunSqlite(benchmark::State& state, Search search, bool fts) {
    // The connection and its prepared statements serve the whole run, so neither opening nor SQL
    // parsing is timed.
    SqliteSearch sqlite(TheBook().sqlitePath);
    const auto queries = Queries(search, 1000);
    auto run = [&](const Query& q) {
        return fts ? sqlite.Fts(search, q) : sqlite.Indexed(search, q);
    };
    for (const Query& query : queries) run(query);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) hits += run(queries[i++ % queries.size()]);
    state.counters["hits_per_search"] = static_cast<double>(hits) / static_cast<double>(i);
}

void BM_Build(benchmark::State& state) {
    Book& b = TheBook();
    // The loop is empty because the builds were already timed inside TheBook. The results are in
    // the counters, and the benchmark's own time says nothing.
    for (auto _ : state) {
    }
    state.counters["listings"] = static_cast<double>(b.listings.size());
    state.counters["index_build_s"] = b.buildSeconds;
    state.counters["sqlite_build_s"] = b.sqliteBuildSeconds;
}
// Benchmarks run in the order they are registered, so without a filter this one comes first and
// builds the book.
BENCHMARK(BM_Build)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NameLocal(benchmark::State& s) { RunLocal(s, kName); }
void BM_NameOverHttp(benchmark::State& s) { RunOverHttp(s, kName); }
void BM_NameSqliteIndexed(benchmark::State& s) { RunSqlite(s, kName, false); }
void BM_NameSqliteFts5(benchmark::State& s) { RunSqlite(s, kName, true); }
void BM_HeadingLocal(benchmark::State& s) { RunLocal(s, kHeading); }
void BM_HeadingOverHttp(benchmark::State& s) { RunOverHttp(s, kHeading); }
void BM_HeadingSqliteIndexed(benchmark::State& s) { RunSqlite(s, kHeading, false); }
void BM_HeadingSqliteFts5(benchmark::State& s) { RunSqlite(s, kHeading, true); }
void BM_KeywordLocal(benchmark::State& s) { RunLocal(s, kKeyword); }
void BM_KeywordOverHttp(benchmark::State& s) { RunOverHttp(s, kKeyword); }
void BM_KeywordSqliteIndexed(benchmark::State& s) { RunSqlite(s, kKeyword, false); }
void BM_KeywordSqliteFts5(benchmark::State& s) { RunSqlite(s, kKeyword, true); }

BENCHMARK(BM_NameLocal)->Unit(benchmark::kMicrosecond);
// With a fixed count the library does not rerun the function to find one, so nginx is not started
// again for calibration. The count is below the 1,000 queries prepared, so the loop does not wrap
// round.
BENCHMARK(BM_NameOverHttp)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_NameSqliteIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NameSqliteFts5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadingLocal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadingOverHttp)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_HeadingSqliteIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadingSqliteFts5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeywordLocal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeywordOverHttp)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_KeywordSqliteIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeywordSqliteFts5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
