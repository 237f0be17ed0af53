/*
 * Runs one table of colour strings through two parsers, one giving a packed value with red in the
 * low byte, the other three separate bytes.
 */
#include "ui/controls/skin/ColorText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ColorCase {
    std::string text;
    std::uint32_t value;
    std::array<std::uint8_t, 3> bytes;
};

class ColorTextCases : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorTextCases, ParsesAsTheStringTableWritesIt) {
    EXPECT_EQ(ColorText::ParseColorRef(GetParam().text), GetParam().value) << GetParam().text;
    EXPECT_EQ(ColorText::ParseColorBytes(GetParam().text), GetParam().bytes) << GetParam().text;
}

// A number outside 0 to 255 makes the packed value 0, while the bytes keep the numbers before it:
// "RGB(1,2,300)" gives 0 and {1, 2, 0}. A missing number counts as 0, but empty fields are
// skipped, so in "RGB(,,5)" the 5 becomes red.
INSTANTIATE_TEST_SUITE_P(
    Strings, ColorTextCases,
    ::testing::Values(
        ColorCase{"RGB(15,63,125)", 15u | 63u << 8 | 125u << 16, {15, 63, 125}},
        ColorCase{"RGB(255,255,255)", 0xFFFFFFu, {255, 255, 255}},
        ColorCase{"RGB(300,1,2)", 0, {0, 0, 0}}, ColorCase{"RGB(1,2,300)", 0, {1, 2, 0}},
        ColorCase{"RGB(1,-2,3)", 0, {1, 0, 0}}, ColorCase{"RGB(7,8)", 7u | 8u << 8, {7, 8, 0}},
        ColorCase{"RGB(", 0, {0, 0, 0}}, ColorCase{"RG", 0, {0, 0, 0}}, ColorCase{"", 0, {0, 0, 0}},
        ColorCase{"RGB(x,y,z)", 0, {0, 0, 0}}, ColorCase{"RGB(,,5)", 5, {5, 0, 0}},
        // Only the first 29 characters are read: the third number is cut to "12".
        ColorCase{"RGB(1,                   2,123)", 1u | 2u << 8 | 12u << 16, {1, 2, 12}}));

}  // namespace
