#include "support/core/Ascii.h"

#include <gtest/gtest.h>

#include <string>

#include "support/core/FieldList.h"
#include "support/core/Paths.h"
#include "support/core/StringUtils.h"
#include "tests/testing/ScopedLocale.h"

namespace {

TEST(Ascii, OnlyTheAsciiLettersChangeCase) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool lower = b >= 'a' && b <= 'z', upper = b >= 'A' && b <= 'Z';
        EXPECT_EQ(v5r::AsciiUpper(c), lower ? static_cast<char>(b - 32) : c) << b;
        EXPECT_EQ(v5r::AsciiLower(c), upper ? static_cast<char>(b + 32) : c) << b;
        EXPECT_EQ(v5r::IsAsciiAlnum(c), lower || upper || (b >= '0' && b <= '9')) << b;
    }
    EXPECT_TRUE(v5r::IsAsciiSpace('\r'));
    EXPECT_FALSE(v5r::IsAsciiSpace('\xA0'));
}

// Under the Turkish locale the C library upper-cases i to the dotted capital, which is not one
// byte, and so leaves it as it is; I lower-cases to a dotless i likewise. Host names, keys and
// field texts must fold the same way whatever the user's locale.
TEST(Ascii, CaseFoldingIgnoresTheUserLocale) {
    varolis::testing::ScopedLocale turkish("tr_TR.UTF-8");
    if (!turkish.IsSet()) GTEST_SKIP() << turkish.Missing();
    std::string url = "HTTP://MAIL.INDEX.IT/Listings.MAP";
    v5r::NormalizeUrl(url);
    EXPECT_EQ(url, "http://mail.index.it/Listings.MAP");
    EXPECT_EQ(v5r::CompareNoCase("mail", "MAIL"), 0);
    EXPECT_EQ(v5r::CompareNoCaseAt("** guide", 0, 8, "** GUIDE"), 0);
    EXPECT_EQ(v5r::FieldList("city|limit", "|").GetUpper(1), "LIMIT");
}

}  // namespace
