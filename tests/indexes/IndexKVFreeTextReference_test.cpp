// Searches of a generated book of 10,000 listings agree with a scan of every listing, for a
// table of random queries (the truncated ones cut at the reader's hit limit); and the same searches
// over the local nginx give the same hits at one request per block read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "indexes/IndexKVFreeText.h"
#include "tests/indexes/FreeTextTesting.h"
#include "tests/indexes/ListingsReference.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ListingsIndexRecord;
using varolis::testing::ListingsReference;
using varolis::testing::NginxServer;
using varolis::testing::RecordsOf;
using varolis::testing::ScratchDir;
using varolis::testing::Sorted;

constexpr int kListings = 10000;

struct Query {
    bool phone;
    std::string text;
    std::vector<std::string> parts;  // phone queries: area code, exchange, line
};

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Queries made from the words of random listings: one to three words in a row, the last one
// cut to a prefix now and then, in either case; and phone numbers cut after any part.
std::vector<Query> RandomQueries(const ListingsReference& reference, int count) {
    std::mt19937 random(20260);
    std::vector<Query> queries;
    for (int i = 0; i < count; ++i) {
        const auto& listing = reference.Listings()[random() % reference.Listings().size()];
        if (random() % 4 == 0) {
            std::string digits = listing.fields[15];
            std::erase(digits, ' ');
            const std::string whole[] = {digits.substr(0, 3), digits.substr(3, 3),
                                         digits.substr(6)};
            Query query{true, {}, {}};
            const std::size_t parts = 1 + random() % 3;
            for (std::size_t p = 0; p < parts; ++p) {
                std::string part = whole[p];
                if (p + 1 == parts) part.resize(1 + random() % part.size());
                query.parts.push_back(part);
                query.text += (p ? " " : "") + part;
            }
            queries.push_back(query);
            continue;
        }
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
        queries.push_back({false, random() % 2 ? Lower(text) : text, {}});
    }
    return queries;
}

class FreeTextIndexReference : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new ScratchDir;
        varolis::testing::MakeListings(dir_->path(), kListings, 7);
        reference_ = new ListingsReference(dir_->path() / "listings.dat");
    }
    static void TearDownTestSuite() {
        delete reference_;
        delete dir_;
    }

    // Every query of the table gives the reference's listings, or, past the hit limit, the
    // limit's worth with the truncated flag.
    static void ExpectAgreement(Kv::IndexKVFreeText& keywords, Kv::IndexKVFreeText& phones,
                                const std::vector<Query>& queries) {
        const auto limit = static_cast<std::size_t>(V5R_FreeTextIndex::hitLimit.Get());
        for (const Query& query : queries) {
            Kv::IndexKVFreeText& index = query.phone ? phones : keywords;
            std::string text = query.text;
            bool exact = false;
            bool truncated = false;
            const auto hits = index.FindMatches(text, &exact, &truncated);
            const auto expected =
                query.phone ? reference_->Phone(query.parts) : reference_->FreeText(query.text);
            ASSERT_FALSE(expected.empty()) << query.text;
            // A result past the limit is never given as complete. A word with more
            // occurrences than the limit ends the search with its own occurrences, cut at the
            // limit; the phone index then keeps those of them that match the other parts.
            if (expected.size() > limit) EXPECT_TRUE(truncated) << query.text;
            if (truncated) {
                EXPECT_LE(hits.size(), limit) << query.text;
                if (!query.phone) continue;
                for (const std::string& record : RecordsOf(index, hits))
                    EXPECT_THAT(expected, ::testing::Contains(record)) << query.text;
                continue;
            }
            EXPECT_TRUE(exact) << query.text;
            EXPECT_EQ(Sorted(RecordsOf(index, hits)), Sorted(expected)) << query.text;
        }
    }

    static ScratchDir* dir_;
    static ListingsReference* reference_;
};

ScratchDir* FreeTextIndexReference::dir_ = nullptr;
ListingsReference* FreeTextIndexReference::reference_ = nullptr;

TEST_F(FreeTextIndexReference, RandomQueriesAgreeWithAScanOfEveryListing) {
    Kv::IndexKVFreeText keywords(ListingsIndexRecord(dir_->path().string(), 8));
    Kv::IndexKVFreeText phones(ListingsIndexRecord(dir_->path().string(), 9));
    ExpectAgreement(keywords, phones, RandomQueries(*reference_, 300));
}

// Served by nginx, the same searches find the same listings. Index blocks come one range per
// request and stay cached, so a search repeated costs no request for the index; the records of
// a page of hits, read ahead, come in one request.
TEST_F(FreeTextIndexReference, OnlineSearchesFindTheSameListingsAtOneRequestPerBlock) {
    NginxServer server;
    for (const char* name : {"keywords.map", "phones.map", "listings.dat"})
        server.Put(name, ScratchDir::Read(dir_->path() / name));
    Kv::IndexKVFreeText keywords(ListingsIndexRecord(server.Url(""), 8));
    Kv::IndexKVFreeText phones(ListingsIndexRecord(server.Url(""), 9));
    const std::vector<Query> queries = RandomQueries(*reference_, 40);
    ExpectAgreement(keywords, phones, queries);

    auto requestsFor = [&server](const std::string& name) {
        std::vector<varolis::testing::ServedRequest> found;
        for (const auto& request : server.Requests())
            if (request.target == "/" + name) found.push_back(request);
        return found;
    };
    for (const auto& request : requestsFor("keywords.map")) {
        if (request.method == "HEAD") continue;
        EXPECT_EQ(request.status, 206);
        EXPECT_THAT(request.range, ::testing::Not(::testing::HasSubstr(","))) << request.range;
    }

    // The blocks of a search done before are cached.
    server.ClearRequests();
    for (const Query& query : queries) {
        if (query.phone) continue;
        std::string text = query.text;
        keywords.FindMatches(text, nullptr, nullptr);
    }
    EXPECT_THAT(requestsFor("keywords.map"), ::testing::IsEmpty());

    // A page of records spread over the listings file, announced, comes in one request of
    // many ranges.
    std::string text = "harbour";
    const auto hits = keywords.FindMatches(text, nullptr, nullptr);
    ASSERT_GE(hits.size(), 800u);
    std::vector<Kv::IndexHit> page;
    for (std::size_t i = 0; i < 40; ++i) page.push_back(hits[i * 20]);
    server.ClearRequests();
    keywords.BeginAccess();
    keywords.PrefetchHits(page, 0, 39);
    std::vector<std::string> records;
    for (const Kv::IndexHit& hit : page) records.push_back(keywords.GetRecordText(hit));
    keywords.EndAccess();
    std::size_t gets = 0;
    for (const auto& request : requestsFor("listings.dat")) gets += request.method == "GET";
    EXPECT_EQ(gets, 1u);
    const auto expected = reference_->FreeText("harbour");
    for (const std::string& record : records) EXPECT_THAT(expected, ::testing::Contains(record));
}

}  // namespace
