/*
 * Parses or sets PdfDirectObj values, writes them back and compares the text. The real-number
 * cases run under a German locale, whose decimal point is a comma, so formatting that followed the
 * C locale would show up as a mismatch.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pdf/document/PdfDirectObj.h"
#include "tests/testing/ScopedLocale.h"

namespace {

using varolis::testing::ScopedLocale;

std::string Written(PdfDirectObj value) {
    std::ostringstream out;
    value.Write(out);
    return out.str();
}

TEST(PdfDirectObjWriter, WritesEachKindAsPdfText) {
    struct Case {
        const char* read;
        const char* written;
    };
    // A space leads each value except the hex string, whose < already ends the token before it.
    // The entry with a null value is left out, so /A is gone from the written dictionary.
    const Case cases[] = {
        {"null", " null"},
        {"/A#20B", " /A#20B"},
        {"true", " true"},
        {"42", " 42"},
        {"-7", " -7"},
        {"(a(b)\\n\\\\)", " (a\\(b\\)\\n\\\\)"},
        {"(tab\\tform\\f)", " (tab\\tform\\f)"},
        {"<4142ff>", "<4142ff>"},
        {"[1 /N (s)]", " [ 1 /N (s)]"},
        {"<< /B 1 /A null /C [] >>", " <<\r\n /B 1\r\n /C []\r\n >>\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Written(PdfDirectObj(c.read)), c.written) << c.read;
    PdfDirectObj reference;
    reference.MakeReference("3 0 R");
    EXPECT_EQ(Written(reference), " 3 0 R");
}

// Coordinates of 10 and more keep their decimals, small values are not padded, and the
// text never depends on the C locale's decimal point.
TEST(PdfDirectObjWriter, RealsKeepThePrecisionTheyNeed) {
    struct Case {
        double value;
        const char* text;
    };
    // 0.1 + 0.2 is slightly more than 0.3 as a double and must still print as 0.3. -1e-12 is too
    // small for the digits kept and must lose its sign too, giving 0 and not -0.
    const Case cases[] = {
        {0.0, "0"},       {12.5, "12.5"},         {612.375, "612.375"},  {123456.789, "123456.789"},
        {2.5, "2.5"},     {-0.25, "-0.25"},       {0.01, "0.01"},        {1e-10, "0.0000000001"},
        {-1e-12, "0"},    {0.1 + 0.2, "0.3"},     {-841.89, "-841.89"},  {100.0, "100"},
    };
    ScopedLocale german("de_DE.UTF-8");
    if (!german.IsSet()) GTEST_SKIP() << german.Missing();
    for (const Case& c : cases) {
        EXPECT_EQ(PdfDirectObj::FormatReal(c.value), c.text) << c.value;
        PdfDirectObj real;
        real.SetReal(c.value);
        EXPECT_EQ(Written(real), std::string(" ") + c.text) << c.value;
    }
}

}  // namespace
