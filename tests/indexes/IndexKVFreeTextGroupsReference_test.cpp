// The result trees of a generated book of 10,000 listings agree with trees made from a scan of
// every listing, for a table of random keyword and phone queries: the scan finds the listings
// in the order the index lists them, and each group rule is applied to their fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "indexes/IndexKVFreeText.h"
#include "support/core/Ascii.h"
#include "tests/indexes/FreeTextTesting.h"
#include "tests/indexes/ListingsReference.h"
#include "tests/indexes/NumberedSection.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ListingsIndexRecord;
using varolis::testing::ListingsReference;
using varolis::testing::NumberedSection;
using varolis::testing::ScopedHitLimit;
using varolis::testing::ScratchDir;

constexpr int kListings = 10000;

using Fields = std::vector<std::string>;

// A tree as titles: each group's title, then its items' titles indented.
using Titles = std::vector<std::string>;

Titles TitlesOf(const std::vector<Kv::ResultGroup>& groups) {
    Titles titles;
    for (const Kv::ResultGroup& group : groups) {
        titles.push_back(group.title);
        for (const Kv::ResultItem& item : group.items) titles.push_back("  " + item.title);
    }
    return titles;
}

Fields Split(const std::string& text) {
    Fields fields(1);
    for (char c : text) {
        if (c == '|' || c == '\r')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::string Upper(const std::string& text) { return v5r::AsciiUpperCopy(text); }

// The listings' runs of one key: [begin, end) of each.
template <typename Key>
std::vector<std::pair<std::size_t, std::size_t>> Runs(std::size_t begin, std::size_t end, Key key) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = begin; i < end;) {
        std::size_t j = i + 1;
        while (j < end && key(j) == key(i)) ++j;
        runs.emplace_back(i, j);
        i = j;
    }
    return runs;
}

std::string Counted(std::size_t count, const std::string& text) {
    return "(" + std::to_string(count) + ") - " + text;
}

// Groups by name (field 0), an item per run of one detail (field 1), both without regard to
// case; titles as the run's last listing writes them.
Titles NamesAndDetails(const std::vector<Fields>& shown) {
    Titles titles;
    for (auto [begin, end] :
         Runs(0, shown.size(), [&](std::size_t i) { return Upper(shown[i][0]); })) {
        const auto items = Runs(begin, end, [&](std::size_t i) { return Upper(shown[i][1]); });
        titles.push_back(Counted(items.size(), shown[end - 1][0]));
        for (auto [from, to] : items) titles.push_back("  " + shown[to - 1][1]);
    }
    return titles;
}

// Groups by the key field, an item per run of one page (page index in record field 2).
Titles ListingsByPage(const std::vector<Fields>& shown, const std::vector<Fields>& records,
                      std::size_t keyField) {
    Titles titles;
    for (auto [begin, end] :
         Runs(0, shown.size(), [&](std::size_t i) { return shown[i][keyField]; })) {
        titles.push_back(Counted(end - begin, shown[begin][keyField]));
        for (auto [from, to] : Runs(begin, end, [&](std::size_t i) { return records[i][2]; }))
            titles.push_back(
                "  " +
                Counted(to - from, "Page " + std::to_string(std::stoi(records[from][2]) + 1)));
    }
    return titles;
}

// A group per heading (field 0 equal to field 1) with the listings after it.
Titles Categories(const std::vector<Fields>& shown) {
    Titles titles;
    const bool leadingListings = shown[0][0] != shown[0][1];
    if (leadingListings) titles.push_back("");
    for (const Fields& f : shown) titles.push_back(f[0] == f[1] ? f[1] : "  " + f[0]);
    return titles;
}

// A group per run of one name, counted when the run is longer than one.
Titles FlatNames(const std::vector<Fields>& shown) {
    Titles titles;
    for (auto [begin, end] : Runs(0, shown.size(), [&](std::size_t i) { return shown[i][0]; }))
        titles.push_back(end - begin == 1
                             ? shown[begin][0]
                             : shown[begin][0] + " (" + std::to_string(end - begin) + ")");
    return titles;
}

class FreeTextGroupsReference : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new ScratchDir;
        varolis::testing::MakeListings(dir_->path(), kListings, 11);
        reference_ = new ListingsReference(dir_->path() / "listings.dat");
    }
    static void TearDownTestSuite() {
        delete reference_;
        delete dir_;
    }

    // Queries of one to three words in a row of random listings, the last cut now and then.
    static std::vector<std::string> KeywordQueries(int count) {
        std::mt19937 random(7120);
        std::vector<std::string> queries;
        while (queries.size() < static_cast<std::size_t>(count)) {
            const auto& listing = reference_->Listings()[random() % reference_->Listings().size()];
            const auto& words = listing.words;
            const std::size_t length = std::min<std::size_t>(1 + random() % 3, words.size());
            const std::size_t start = random() % (words.size() - length + 1);
            std::string text;
            for (std::size_t w = start; w < start + length; ++w) {
                std::string word = words[w];
                if (w + 1 == start + length && word.size() > 3 && random() % 3 == 0)
                    word.resize(3 + random() % (word.size() - 3));
                text += (text.empty() ? "" : " ") + word;
            }
            queries.push_back(text);
        }
        return queries;
    }

    static ScratchDir* dir_;
    static ListingsReference* reference_;
};

ScratchDir* FreeTextGroupsReference::dir_ = nullptr;
ListingsReference* FreeTextGroupsReference::reference_ = nullptr;

TEST_F(FreeTextGroupsReference, KeywordTreesAgreeWithAScanOfEveryListing) {
    // The application's limit: no word of the book has that many occurrences.
    const ScopedHitLimit hitLimit(25000);
    // Section types 4 (headings shown, listings keyed by heading) and 5 (keyed by name).
    for (const std::int32_t type : {4, 5}) {
        Kv::IndexKVFreeText index(ListingsIndexRecord(dir_->path().string(), 8, type));
        NumberedSection section(type);
        for (const std::string& query : KeywordQueries(80)) {
            const std::vector<std::string> expected = reference_->FreeText(query);
            ASSERT_FALSE(expected.empty()) << query;
            std::vector<Fields> records;
            std::vector<Fields> shown;
            for (const std::string& record : expected) {
                records.push_back(Split(record));
                shown.push_back({records.back()[0], records.back()[1]});
            }
            std::string text = query;
            bool truncated = false;
            const auto hits = index.FindMatches(text, nullptr, &truncated);
            ASSERT_FALSE(truncated) << query;
            ASSERT_EQ(hits.size(), expected.size()) << query;
            std::vector<Kv::ResultGroup> groups;
            EXPECT_EQ(index.AddListingHits(hits, groups, section, "Page"),
                      static_cast<std::int32_t>(hits.size()));
            EXPECT_EQ(TitlesOf(groups), ListingsByPage(shown, records, type == 4 ? 1 : 0)) << query;
            groups.clear();
            index.AddBusinessNameHits(hits, groups);
            EXPECT_EQ(TitlesOf(groups), NamesAndDetails(shown)) << query;
            groups.clear();
            index.AddCategoryHits(hits, groups);
            EXPECT_EQ(TitlesOf(groups), Categories(shown)) << query;
            groups.clear();
            EXPECT_EQ(index.AddWhitePageHits(hits, groups, false),
                      static_cast<std::int32_t>(hits.size()));
            EXPECT_EQ(TitlesOf(groups), FlatNames(shown)) << query;
        }
    }
}

// Phone hits show area code, exchange, line and name; the index lists them by number.
TEST_F(FreeTextGroupsReference, PhoneTreesAgreeWithAScanOfEveryListing) {
    Kv::IndexKVFreeText index(ListingsIndexRecord(dir_->path().string(), 9));
    std::mt19937 random(7121);
    for (int q = 0; q < 60; ++q) {
        const auto& listing = reference_->Listings()[random() % reference_->Listings().size()];
        std::string digits = listing.fields[15];
        std::erase(digits, ' ');
        const std::vector<std::string> parts = {digits.substr(0, 3),
                                                digits.substr(3, 2 + random() % 2)};
        std::vector<std::string> expected = reference_->Phone(parts);
        std::stable_sort(expected.begin(), expected.end(),
                         [](const std::string& a, const std::string& b) {
                             return a.substr(0, 12) < b.substr(0, 12);
                         });
        std::vector<Fields> shown;
        for (const std::string& record : expected) {
            const Fields f = Split(record);
            shown.push_back({f[0], f[1], f[2], f[3], f[4]});
        }
        std::string text = parts[0] + " " + parts[1];
        const auto hits = index.FindMatches(text, nullptr, nullptr);
        ASSERT_EQ(hits.size(), expected.size()) << text;
        std::vector<Kv::ResultGroup> groups;
        index.AddWhitePageHits(hits, groups, true);
        EXPECT_EQ(TitlesOf(groups), NamesAndDetails(shown)) << text;
        groups.clear();
        index.AddWhitePageHits(hits, groups, false);
        EXPECT_EQ(TitlesOf(groups), FlatNames(shown)) << text;
    }
}

}  // namespace
