/*
 * Loads a listings file into memory and answers word and phone queries by scanning all of it. The
 * constructor cuts each record into fields and builds its word list once, and the queries then
 * just read that state. Listing texts and free-text queries go through the same word splitting, so
 * both are spelled alike before they are compared.
 */
#include "tests/indexes/ListingsReference.h"

#include <algorithm>

#include "support/core/FontEncoding.h"
#include "tests/testing/ScratchDir.h"

namespace varolis::testing {

namespace {

// ASCII only and independent of the locale, unlike std::isalnum, which must not be given a
// negative char either.
bool IsAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Empty parts are kept, "A||B" giving three, because fields are found by their position.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

void Append(std::vector<std::string>& words, const std::string& text) {
    for (std::string& word : ListingsReference::Words(text)) words.push_back(std::move(word));
}

bool WordMatches(const std::string& word, const std::string& query, bool prefix) {
    return prefix ? word.starts_with(query) : word == query;
}

}  // namespace

ListingsReference::ListingsReference(const std::filesystem::path& listings) {
    const std::string bytes = ScratchDir::Read(listings);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        ReferenceListing listing;
        listing.offset = static_cast<std::uint32_t>(at);
        listing.record = bytes.substr(at, end - at);
        listing.fields = SplitAt(listing.record, '|');
        const auto& f = listing.fields;
        // The order of the fields matters: the last word of one and the first of the next stand
        // side by side, so a phrase can match across them. A record needs at least 18 fields, as
        // at() throws otherwise.
        Append(listing.words, f.at(0));
        // A repeated text is added once; twice, it would yield two places for the same query.
        if (f.at(1) != f.at(0)) Append(listing.words, f.at(1));
        Append(listing.words, f.at(16));
        Append(listing.words, f.at(7));
        Append(listing.words, f.at(15));
        Append(listing.words, f.at(17));
        listings_.push_back(std::move(listing));
        at = end + 2;
    }
}

std::vector<std::string> ListingsReference::Words(const std::string& text) {
    std::string plain = text;
    v5r::FontEncoding winAnsi;
    winAnsi.SetMode(v5r::FontEncoding::kWinAnsi);
    // Accents must go before the split, or an accented letter would cut its word in two.
    winAnsi.ToPlainText(plain);
    std::vector<std::string> words;
    std::string word;
    auto end = [&] {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (char c : plain) {
        if (c == '&') {
            end();
            words.emplace_back("&");
        } else if (IsAlnum(c)) {
            word += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        } else {
            end();
        }
    }
    end();
    return words;
}

std::vector<std::string> ListingsReference::FreeText(const std::string& query) const {
    std::vector<std::string> words = Words(query);
    if (words.empty()) return {};
    if (words.size() == 1) {
        std::string& word = words[0];
        // The longer ending is tried first: BAKERIES becomes BAKER, which also finds BAKERY, and
        // CARS becomes CAR. At least three letters remain, so the word still counts as a prefix
        // below.
        if (word.size() >= 6 && word.ends_with("IES"))
            word.resize(word.size() - 3);
        else if (word.size() >= 4 && word.back() == 'S')
            word.pop_back();
    }
    const std::size_t n = words.size();
    const bool lastIsPrefix = words.back().size() > 2;
    std::vector<std::string> records;
    for (const ReferenceListing& listing : listings_) {
        const auto& w = listing.words;
        // Written as a sum because w.size() - n would wrap around for a listing with fewer words
        // than the query.
        for (std::size_t j = 0; j + n <= w.size(); ++j) {
            bool all = true;
            for (std::size_t i = 0; i < n && all; ++i)
                all = WordMatches(w[j + i], words[i], i + 1 == n && lastIsPrefix);
            if (all) records.push_back(listing.record);
        }
    }
    return records;
}

std::vector<std::string> ListingsReference::Phone(const std::vector<std::string>& words) const {
    std::vector<std::string> records;
    for (const ReferenceListing& listing : listings_) {
        std::string digits = listing.fields.at(15);
        std::erase(digits, ' ');
        // At least six characters must be left after the spaces are removed, as substr throws for
        // a start past the end.
        const std::string parts[] = {digits.substr(0, 3), digits.substr(3, 3), digits.substr(6)};
        // More than three parts match nothing, which also keeps parts[i] within its bounds.
        bool all = words.size() <= 3;
        for (std::size_t i = 0; i < words.size() && all; ++i) all = parts[i].starts_with(words[i]);
        if (all)
            records.push_back(parts[0] + "|" + parts[1] + "|" + parts[2] + "|" + listing.record);
    }
    return records;
}

}  // namespace varolis::testing
