#include "indexes/ListingAbbreviations.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    };
    const Kv::ListingAbbreviations abbreviations;
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(abbreviations.NormaliseName(text), c.changed) << c.text;
        EXPECT_EQ(text, c.name) << c.text;
    }
}

TEST(ListingAbbreviations, ListingsTakeOneUniformForm) {
    const struct {
        const char* text;
        const char* listing;
    } cases[] = {
        {"I B M", "IBM"},           {"I B M CORP.", "IBM CORP"},
        {"1st Street", "FIRST ST"}, {"JOE'S   PIZZA - 3 ROAD", "JOES PIZZA THREE RD"},
        {"FIRST ST", "FIRST ST"},   {"  ", ""},
    };
    const Kv::ListingAbbreviations abbreviations;
    for (const auto& c : cases) {
        std::string text = c.text;
        abbreviations.NormaliseListing(text);
        EXPECT_EQ(text, c.listing) << c.text;
        std::string again = text;
        EXPECT_FALSE(abbreviations.NormaliseListing(again)) << "a normal form stays: " << text;
    }
}

}  // namespace
