#include "tests/support/keyed/FreeTextFixture.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/keyed/V5R_MapFile.h"

namespace varolis::testing {

namespace {

void Put(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift);
}

}  // namespace

Listing MakeListing(const std::string& record, const std::string& words) {
    Listing listing{record, {}};
    std::istringstream in(words);
    std::string word;
    for (std::int32_t i = 0; in >> word; ++i) {
        Word w{word, word, 0, static_cast<std::uint32_t>(i + 1), {10 * i, 5, 10 * i + 8, 15}};
        listing.words.push_back(w);
    }
    return listing;
}

FreeTextFiles BuildFreeText(const ScratchDir& dir, const std::vector<Listing>& listings, int flag,
                            const std::string& name) {
    FreeTextFiles files{dir / (name + ".map"), dir / (name + ".dat")};
    std::string data;
    V5R_MapFile builder;
    builder.Create(files.occurrences.string());
    std::uint32_t position = 1;
    for (const Listing& listing : listings) {
        const auto offset = static_cast<std::uint32_t>(data.size());
        data += listing.record;
        for (const Word& word : listing.words) {
            std::string key = word.key;
            key += '\0';
            Put(key, position++);
            std::string occurrence = "\x01\x02";
            if (flag > 0) occurrence += static_cast<char>(word.byte);
            Put(occurrence, word.number);
            for (std::int32_t corner : word.box)
                Put(occurrence, static_cast<std::uint32_t>(corner));
            Put(occurrence, static_cast<std::uint32_t>(listing.record.size()));
            Put(occurrence, offset);
            occurrence += word.text;
            EXPECT_TRUE(builder.AddRecord(static_cast<int>(key.size()), key.data(),
                                          static_cast<int>(occurrence.size()), occurrence.data()));
        }
        ++position;
    }
    EXPECT_TRUE(builder.Finish(flag));
    dir.Write(files.data.filename().string(), data);
    return files;
}

}  // namespace varolis::testing
