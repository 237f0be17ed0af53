#pragma once
// What the index benchmarks share: the listing count, generated directory words, wall-clock
// timing and SQLite statements that must succeed.

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace varolis::bench {

// Listings per generated book: VAROLIS_BENCH_LISTINGS, else 1,000,000.
inline std::size_t ListingCount() {
    const char* text = std::getenv("VAROLIS_BENCH_LISTINGS");
    return text ? std::strtoul(text, nullptr, 10) : 1000000;
}

// Pronounceable words from syllables: a few thousand surnames and first names, a few hundred
// street names, as a directory's listings have them.
inline std::string MakeWord(std::mt19937& gen, int syllables) {
    static const char* kConsonants[] = {"B", "C", "D", "F", "G", "H", "K",  "L",  "M",  "N",
                                        "P", "R", "S", "T", "V", "W", "CH", "SH", "TR", "ST"};
    static const char* kVowels[] = {"A", "E", "I", "O", "U", "AI", "EE", "OU"};
    std::string word;
    for (int i = 0; i < syllables; ++i) {
        word += kConsonants[gen() % 20];
        word += kVowels[gen() % 8];
    }
    return word;
}

template <typename F>
double Seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error);
        std::abort();
    }
}

}  // namespace varolis::bench
