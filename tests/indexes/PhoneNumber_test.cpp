#include "indexes/PhoneNumber.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FormatCase {
    std::string digits;
    std::string country;
    std::string grouped;  // empty: not formatted
};

TEST(IndexPhoneNumber, GroupsDigitsByTheCountrysPattern) {
    const FormatCase cases[] = {
        {"123456", "us", "123 456"},
        {"1234567", "us", "123 4567"},
        {"1234567890", "us", "123 456 7890"},
        {"12345678", "au", "1234 5678"},
        {"1234567890", "au", "1234 56 7890"},
        {"123456", "pt", "123 456"},
        {"123456789", "pt", "123 456 789"},
        // Lengths without a pattern.
        {"123456789", "au", ""},
        {"1234567890", "pt", ""},
        {"12345", "us", ""},
        {"", "us", ""},
        // Country codes are compared exactly, in lower case.
        {"1234567890", "US", ""},
        {"1234567890", "", ""},
        {"1234567890", "gb", ""},
        // Only plain digits are grouped: nothing typed is taken away.
        {"123 4567", "us", ""},
        {"123-4567", "us", ""},
        {"(123)4567", "us", ""},
        {"12345a", "us", ""},
    };
    for (const FormatCase& c : cases) {
        bool applied = !c.grouped.empty() ? false : true;
        EXPECT_EQ(Kv::FormatPhoneNumber(c.digits, c.country, applied), c.grouped)
            << c.digits << " " << c.country;
        EXPECT_EQ(applied, !c.grouped.empty()) << c.digits << " " << c.country;
    }
}

}  // namespace
