#pragma once
// Brings listing texts, names and queries to one comparable form, so that a query finds keys
// written with other punctuation, abbreviations, word orders or number words: 1ST AVE and
// FIRST AVE, ST LOUIS and SAINT LOUIS, SMITH WM and SMITH, WILLIAM, MAIN ST and MAIN STREET.
// Texts are single-byte upper-case directory texts; every operation works in place on one
// text and never changes its tables, so one object serves any number of calls. Texts of any
// length are handled: the work texts grow as needed.

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace Kv {

class ListingAbbreviations {
public:
    using Row = std::pair<std::string_view, std::string_view>;

    ListingAbbreviations();

    // Place and title prefixes ("ST " -> "SAINT "), each key and value ending in a blank.
    std::span<const Row> GetPrefixTable() const { return prefixes_; }
    // Street suffixes (" AVE " -> " AVENUE "), each key and value one word between blanks.
    std::span<const Row> GetStreetSuffixTable() const { return suffixes_; }

    // Each place and title prefix in table order replaced where the text begins with it.
    void ReplacePrefixes(std::string& text) const;
    // Numbers and ordinals spelled out as words (1234 MAIN -> TWELVE THIRTY FOUR MAIN),
    // punctuation made blanks, " NO " before a number dropped, prefixes replaced, " AND "
    // dropped, blanks collapsed and leading initials joined (A B C X -> ABC X). True when the
    // text changed.
    bool SpellOutNumbers(std::string& text) const;
    // A name as SURNAME, GIVEN NAMES: split at the first comma, else at the first blank; the
    // surname keeps letters and digits only, the given names have their abbreviations written
    // out (WM -> WILLIAM) and " AND " dropped. True when the text changed.
    bool NormaliseName(std::string& text) const;
    // The search pattern of a name on the page ranges: the first word letter-spaced, then '*'
    // and the rest (SMITH JOHN -> S M I T H *JOHN); a leading '@' is skipped.
    void MakeNamePattern(std::string& text) const;
    // Punctuation made blanks and every street suffix written out in full (12 N MAIN ST ->
    // 12 N MAIN STREET). True when the text changed.
    bool NormaliseStreet(std::string& text) const;

    // The surname part of a name: punctuation stripped, then every blank removed.
    static std::string KeepLettersAndDigits(std::string text);
    // The given-names part of a name: punctuation stripped, abbreviations written out.
    static std::string ExpandFirstNames(std::string text);
    // The full form of one street word, or the word itself when no row names it.
    std::string_view ExpandSuffix(std::string_view word) const;

private:
    std::span<const Row> prefixes_;
    std::span<const Row> suffixes_;
};

}  // namespace Kv
