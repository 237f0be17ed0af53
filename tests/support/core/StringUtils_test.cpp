#include "support/core/StringUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/core/FieldList.h"

namespace {

TEST(StringUtils, CaseInsensitiveComparisons) {
    EXPECT_EQ(v5r::CompareNoCase("Main", "MAIN"), 0);
    EXPECT_LT(v5r::CompareNoCase("Main", "Mains"), 0);
    EXPECT_GT(v5r::CompareNoCase("b", "A"), 0);
    EXPECT_EQ(v5r::CompareNoCaseN("htt", "http:", 5), 0);
    EXPECT_EQ(v5r::CompareNoCaseN("HTTP://x", "http:", 5), 0);
    EXPECT_NE(v5r::CompareNoCaseN("ftp://x", "http:", 5), 0);
    EXPECT_EQ(v5r::CompareNoCaseN("abX", "ABy", 2), 0);
}

TEST(StringUtils, FindNoCase) {
    const char* text = "Yellow Pages";
    EXPECT_EQ(v5r::FindNoCase(text, "pages"), text + 7);
    EXPECT_EQ(v5r::FindNoCase(text, ""), text);
    EXPECT_EQ(v5r::FindNoCase(text, "white"), nullptr);
    EXPECT_EQ(v5r::FindNoCase("", "a"), nullptr);
    // The comparison stops at the end of the text: a pattern running past it still counts.
    const char* tail = "xab";
    EXPECT_EQ(v5r::FindNoCase(tail, "ABC"), tail + 1);
}

TEST(StringUtils, CompareNoCaseAt) {
    EXPECT_EQ(v5r::CompareNoCaseAt("** Guide **", 0, 8, "** GUIDE"), 0);
    EXPECT_EQ(v5r::CompareNoCaseAt("** Guide **", 3, 5, "guide"), 0);
    EXPECT_EQ(v5r::CompareNoCaseAt("abc", 0, 3, "ab"), 1);
    EXPECT_EQ(v5r::CompareNoCaseAt("abc", 0, 3, "abcd"), -1);
    EXPECT_EQ(v5r::CompareNoCaseAt("abc", 1, 10, "BC"), 0);
    EXPECT_LT(v5r::CompareNoCaseAt("abc", 0, 3, "abd"), 0);
    EXPECT_EQ(v5r::CompareNoCaseAt("abc", 9, 3, ""), 0);
}

TEST(StringUtils, WildcardMatch) {
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"abc", "a*", true},      {"abc", "*c", true},    {"abc", "a?c", true},
        {"abc", "*", true},       {"abc", "ab", false},   {"ab", "ab*", true},
        {"", "*", true},          {"", "", true},         {"a", "", false},
        {"abc", "abc**", true},   {"abc", "a***", true},  {"", "***", true},
        {"abc", "A*", false},     {"abcbc", "*bc", true}, {"abcbd", "*bc", false},
        {"a.kvf", "*.kvf", true}, {"ab", "a?c", false},   {"aXbYc", "a*b*c", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(v5r::WildcardMatch(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
    }
    // Many stars over a long text that does not match answer quickly.
    EXPECT_FALSE(v5r::WildcardMatch(std::string(5000, 'a'), "*a*a*a*a*a*a*a*a*a*b"));
}

TEST(StringUtils, PercentDecodedTakesWholeEscapesOnly) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"my%20icon.gif", "my icon.gif"}, {"%2e%2E/x.gif", "../x.gif"}, {"a%2Fb", "a/b"},
        {"50%", "50%"},                   {"%4", "%4"},                 {"%zz1", "%zz1"},
        {"%c3%A9", "\xC3\xA9"},            {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(v5r::PercentDecoded(c.in), c.out) << c.in;
}

TEST(FieldList, SplitsKeepingEmptyFields) {
    const v5r::FieldList fields("A||B", "|");
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], "A");
    EXPECT_TRUE(fields.IsEmpty(1));
    EXPECT_TRUE(fields.IsEmpty(5));
    EXPECT_FALSE(fields.IsEmpty(2));
    EXPECT_EQ(v5r::Split("a,b;c", ",;"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(v5r::Split("record|\r", "|"), (std::vector<std::string>{"record", "\r"}));
}

TEST(FieldList, TypedReads) {
    const v5r::FieldList fields("main st|  42abc|-7|3.5e1|x|0|1|10|20|4|6", "|");
    EXPECT_EQ(fields.GetUpper(0), "MAIN ST");
    EXPECT_EQ(fields.GetInt(1), 42);
    EXPECT_EQ(fields.GetInt(2), -7);
    EXPECT_EQ(fields.GetInt(4), 0);
    EXPECT_DOUBLE_EQ(fields.GetReal(3), 35.0);
    EXPECT_DOUBLE_EQ(fields.GetReal(4), 0.0);
    EXPECT_FALSE(fields.GetFlag(5));
    EXPECT_TRUE(fields.GetFlag(6));
    EXPECT_EQ(fields.GetRect(7, 8, 9, 10), v5r::Rect(4, 6, 6, 14));
}

TEST(FieldList, MissingFieldsThrowTheVectorSubscriptText) {
    const v5r::FieldList fields("a|b", "|");
    for (auto read : {+[](const v5r::FieldList& f) { (void)f.GetUpper(2); },
                      +[](const v5r::FieldList& f) { (void)f.GetInt(2); },
                      +[](const v5r::FieldList& f) { (void)f.GetReal(9); },
                      +[](const v5r::FieldList& f) { (void)f.GetFlag(2); },
                      +[](const v5r::FieldList& f) { (void)f.GetRect(0, 1, 2, 3); }}) {
        try {
            read(fields);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
        }
    }
}

}  // namespace
