/*
 * Checks the rewriting of listing names, numbers, prefixes and street suffixes, and the text
 * replacement helpers. Most tests walk a table of inputs and expected texts. The methods edit the
 * given string in place, and several also return whether it changed, so each case works on a fresh
 * copy and a false result goes with an untouched text. Later tests look at the size and shape of
 * the abbreviation tables and at texts of thousands of characters.
 */
#include "indexes/ListingAbbreviations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "book/sections/StrReplace.h"

namespace {

// The first word is taken as the last name and gets a comma if it has none. Given names are
// expanded once per abbreviation, so "DOE, WM WM" keeps its second WM, and a last name is left
// alone, as in "WM, JONES". AND goes only where it has a space on both sides: "DOE,AND JOHN" keeps
// it.
TEST(ListingAbbreviations, NamesBecomeLastCommaFirst) {
    const struct {
        const char* text;
        const char* name;
        bool changed;
    } cases[] = {
        {"SMITH JOHN", "SMITH, JOHN", true},
        {"SMITH, JOHN", "SMITH, JOHN", false},
        {"O'BRIEN-KELLY,  WM   AND MARY", "OBRIENKELLY, WILLIAM MARY", true},
        {"SMITH", "SMITH", false},
        {"SMITH, (ROBT) / THOS", "SMITH, ROBERT THOMAS", true},
        {"ST. JAMES, CHASE", "STJAMES, CHASE", true},
        {"", "", false},
        {"SMITH WM AND MARY", "SMITH, WILLIAM MARY", true},
        {"O'BRIEN,JAS", "OBRIEN, JAMES", true},
        {"SMITH,", "SMITH", true},
        {"WM JONES", "WM, JONES", true},
        {"DOE, WM WM", "DOE, WILLIAM WM", true},
        {"DOE, AND JOHN", "DOE, JOHN", true},
        {"DOE,AND JOHN", "DOE, AND JOHN", true},
    };
    const Kv::ListingAbbreviations abbreviations;
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(abbreviations.NormaliseName(text), c.changed) << c.text;
        EXPECT_EQ(text, c.name) << c.text;
    }
}

// Four digits are read as two pairs, 1234 as 12 and 34, while 123456 gives one pair and then
// single digits. Single letters in a row are joined, so "A B C" becomes "ABC", but "A BC" stays.
TEST(ListingAbbreviations, NumbersAreSpelledOut) {
    const struct {
        const char* text;
        const char* spelled;  // nullptr: unchanged
    } cases[] = {
        {"", nullptr},
        {"MAIN", nullptr},
        {"21ST", "TWENTY FIRST"},
        {"1234 MAIN", "TWELVE THIRTY FOUR MAIN"},
        {"100", "ONE ZERO ZERO"},
        {"11TH", "ELEVEN TH"},
        {"24680", "TWENTY FOUR SIX EIGHTY"},
        {"5TH 5TH AVE", "FIFTH FIVE TH AVE"},
        {"123456", "TWELVE THREE FOUR FIVE SIX"},
        {"40 15", "FORTY FIFTEEN"},
        {"MAIN NO 5", "MAINFIVE"},
        {"A NO NO 7", "A NOSEVEN"},
        {"A B C PLUMBING", "ABC PLUMBING"},
        {"A B", "AB"},
        {"A BC", nullptr},
        {"ST LOUIS", "SAINT LOUIS"},
        {"BLACK AND DECKER", "BLACK DECKER"},
        {"JOE'S (PIZZA)  -  2ND", "JOES PIZZA SECOND"},
        {"cafe", ""},
    };
    const Kv::ListingAbbreviations abbreviations;
    for (const auto& c : cases) {
        std::string text = c.text;
        // The return value must agree with the table: a null expected text means both a false
        // result and an unchanged string.
        EXPECT_EQ(abbreviations.SpellOutNumbers(text), c.spelled != nullptr) << c.text;
        EXPECT_EQ(text, c.spelled ? c.spelled : c.text) << c.text;
    }
}

// One prefix at most is written out, so "MT ST HELENS" keeps its ST. A prefix also needs a word
// after it: "GREATER CINTI" alone stays, and with BANK behind it is replaced.
TEST(ListingAbbreviations, PrefixesAreWrittenOutAtTheStartOnly) {
    const struct {
        const char* text;
        const char* replaced;
    } cases[] = {
        {"ST LOUIS", "SAINT LOUIS"},     {"DR ST", "DOCTOR ST"},
        {"MAIN ST", "MAIN ST"},          {"MT ST HELENS", "MOUNT ST HELENS"},
        {"GREATER CINTI", "GREATER CINTI"}, {"GREATER CINTI BANK", "GREATER CINCINNATI BANK"},
        {"KY FRIED", "KENTUCKY FRIED"},  {"", ""},
    };
    const Kv::ListingAbbreviations abbreviations;
    for (const auto& c : cases) {
        std::string text = c.text;
        abbreviations.ReplacePrefixes(text);
        EXPECT_EQ(text, c.replaced) << c.text;
    }
}

// Each letter of the first word gets a space after it, and the rest follows behind a '*'. Single
// letters at the start are kept as they are, so in "A B SMITH" the star comes before SMITH. A text
// of one word ends in a space and has no star.
TEST(ListingAbbreviations, NamePatternsSpaceTheFirstWord) {
    const struct {
        const char* text;
        const char* pattern;
    } cases[] = {
        {"", ""},
        {"SMITH", "S M I T H "},
        {"SMITH JOHN", "S M I T H *JOHN"},
        {"@SMITH J", "S M I T H *J"},
        {"A B SMITH", "A B *SMITH"},
        {"A B", "A B"},
        {"SMITH   JOHN Q", "S M I T H *JOHN Q"},
    };
    const Kv::ListingAbbreviations abbreviations;
    for (const auto& c : cases) {
        std::string text = c.text;
        abbreviations.MakeNamePattern(text);
        EXPECT_EQ(text, c.pattern) << c.text;
    }
}

// Suffixes are replaced as whole words anywhere in the text, not just at its end: in "ST CLAIR
// AVE" both ST and AVE change. Points and apostrophes are dropped and runs of spaces shrink to
// one.
TEST(ListingAbbreviations, StreetSuffixesAreWrittenOut) {
    const struct {
        const char* text;
        const char* street;  // nullptr: unchanged
    } cases[] = {
        {"", nullptr},
        {"ELM TERRACE PARK", "ELM TERRACE PARKS"},
        {"EAGLE POINTS RD", "EAGLE POINTS ROAD"},
        {"12 N MAIN ST", "12 N MAIN STREET"},
        {"ST CLAIR AVE", "STREET CLAIR AVENUE"},
        {"MAIN STREET", nullptr},
        {"OAK CLFS", "OAK CLIFF"},
        {"SEA CRESCENT", "SEA CRECENT"},
        {"GREEN VLG", "GREEN VILLIAGE"},
        {"ELM LN.", "ELM LANES"},
        {"  O'HARE   BLVD ", "OHARE BOULEVARD"},
    };
    const Kv::ListingAbbreviations abbreviations;
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(abbreviations.NormaliseStreet(text), c.street != nullptr) << c.text;
        EXPECT_EQ(text, c.street ? c.street : c.text) << c.text;
    }
}

// The tables as generated: the sizes, the rows' shape, and each key's first row wins.
TEST(ListingAbbreviations, TablesHaveTheirRows) {
    const Kv::ListingAbbreviations abbreviations;
    // These are fatal checks, so front() and back() below are not reached with an empty table.
    ASSERT_EQ(abbreviations.GetPrefixTable().size(), 8u);
    ASSERT_EQ(abbreviations.GetStreetSuffixTable().size(), 554u);
    for (const auto& [key, value] : abbreviations.GetStreetSuffixTable()) {
        // The spaces around key and value make a match take whole words, and a size above 2 means
        // that something stands between them.
        EXPECT_TRUE(key.starts_with(' ') && key.ends_with(' ') && key.size() > 2) << key;
        EXPECT_TRUE(value.starts_with(' ') && value.ends_with(' ') && value.size() > 2) << value;
    }
    const auto& front = abbreviations.GetStreetSuffixTable().front();
    EXPECT_EQ(front.first, " ALLEY ");
    const auto& back = abbreviations.GetStreetSuffixTable().back();
    EXPECT_EQ(back.first, " WLS ");
    EXPECT_EQ(back.second, " WELLS ");
    // ExpandSuffix takes the bare word without the spaces and hands back an unknown one as it is.
    EXPECT_EQ(abbreviations.ExpandSuffix("NOWHERE"), "NOWHERE");
}

// Long texts keep every byte: the work texts grow instead of being cut at a fixed size.
TEST(ListingAbbreviations, LongTextsAreEditedWhole) {
    const Kv::ListingAbbreviations abbreviations;
    std::string digits(6000, '7');
    EXPECT_TRUE(abbreviations.SpellOutNumbers(digits));
    // Each 7 becomes "SEVEN" and a space, 6 characters, less the space after the last: 35999.
    EXPECT_EQ(digits.size(), 6000u * 6 - 1);
    std::string street;
    for (int i = 0; i < 2000; ++i) street += "ST ";
    EXPECT_TRUE(abbreviations.NormaliseStreet(street));
    // Each "ST " becomes "STREET ", 7 characters, and the space at the end is trimmed: 13999.
    EXPECT_EQ(street.size(), 2000u * 7 - 1);
    std::string pattern(5000, 'S');
    abbreviations.MakeNamePattern(pattern);
    EXPECT_EQ(pattern.size(), 10000u);
    std::string name = std::string(5000, 'X') + ", " + std::string(3000, 'Y');
    EXPECT_FALSE(abbreviations.NormaliseName(name));
    // The name already has its comma and nothing to expand, so it keeps its 5000 + 2 + 3000
    // characters.
    EXPECT_EQ(name.size(), 8002u);
}

// The search goes on behind the inserted text. So "AB" replaced by "ABAB" ends after one round,
// and in "A AND AND B" the second AND stays: the space before it is the one just inserted.
TEST(StrReplace, ReplacesInPlace) {
    const struct {
        const char* text;
        const char* find;
        const char* replacement;
        bool all;
        const char* result;
    } cases[] = {
        {"AB", "AB", "ABAB", true, "ABAB"},
        {"AB AB", "AB", "X", false, "X AB"},
        {"AB AB", "AB", "X", true, "X X"},
        {"A AND AND B", " AND ", " ", true, "A AND B"},
        {"NONE", "Q", "X", true, "NONE"},
        {"", "Q", "X", true, ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // The view makes this a comparison of contents; two char pointers would be compared by
        // address.
        EXPECT_EQ(Kv::StrReplace(text, c.find, c.replacement, c.all),
                  std::string_view(c.result) != c.text);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

// StrReplaceWord changes the first whole word and passes over longer words that contain it, such
// as WMX. StrReplacePrefix looks at the start alone, so its second call finds SAINT there and
// returns false although ST still follows.
TEST(StrReplace, PrefixesAndWholeWords) {
    std::string text = "WM JONES WM";
    EXPECT_TRUE(Kv::StrReplaceWord(text, "WM", "WILLIAM"));
    EXPECT_EQ(text, "WILLIAM JONES WM");
    text = "WMX WM";
    EXPECT_TRUE(Kv::StrReplaceWord(text, "WM", "WILLIAM"));
    EXPECT_EQ(text, "WMX WILLIAM");
    text = "XWM WMX";
    EXPECT_FALSE(Kv::StrReplaceWord(text, "WM", "WILLIAM"));
    EXPECT_EQ(text, "XWM WMX");
    text = "ST ST";
    EXPECT_TRUE(Kv::StrReplacePrefix(text, "ST ", "SAINT "));
    EXPECT_EQ(text, "SAINT ST");
    EXPECT_FALSE(Kv::StrReplacePrefix(text, "ST ", "SAINT "));
}

}  // namespace
