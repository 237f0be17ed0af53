#pragma once
// A brute-force reference for the searches of the keyword and phone indexes that
// tools/make_free_text_index.py writes: it reads every listing record and applies the query's
// rule to each, without the indexes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace varolis::testing {

struct ReferenceListing {
    std::uint32_t offset = 0;  // of the record in the listings file
    std::string record;
    std::vector<std::string> fields;
    // The listing's words as the keyword index holds them, in position order.
    std::vector<std::string> words;
};

class ListingsReference {
public:
    // Reads the listings file (records each ended by CR LF).
    explicit ListingsReference(const std::filesystem::path& listings);

    const std::vector<ReferenceListing>& Listings() const { return listings_; }
    // The words of a text as the index spells them: accents dropped, upper case, split at
    // anything but letters and digits, '&' a word of its own.
    static std::vector<std::string> Words(const std::string& text);
    // The records of every place where the query's words stand one after the other in a
    // listing, the last word (of three letters or more) as the beginning of a word; a query of
    // one word loses a plural ending first. One record per place, in listing order.
    std::vector<std::string> FreeText(const std::string& query) const;
    // The records whose phone number's area code, exchange and line begin with the first,
    // second and third part (an empty part takes any), as the phone index gives them: area
    // code, exchange, line and the record, joined by '|'.
    std::vector<std::string> Phone(const std::vector<std::string>& parts) const;

private:
    std::vector<ReferenceListing> listings_;
};

}  // namespace varolis::testing
