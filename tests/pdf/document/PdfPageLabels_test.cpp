/*
 * Checks page labels in both directions: GetLabel() from a page index to its text, and FindPage()
 * from typed text back to an index. Most cases put a /PageLabels value into a small generated PDF,
 * open it and compare the answers with a table. AllLabels() collects the labels of a whole
 * document and serves the style, fallback and qpdf comparisons. ToRoman() is tested directly and
 * then also used to spell out the labels expected from qpdf's output.
 */
#include "pdf/document/PdfPageLabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/core/V5R_Exception.h"
#include "tests/pdf/document/OpenedFixture.h"

namespace {

using varolis::testing::OpenedFixture;
using varolis::testing::PagesFixture;
using varolis::testing::PdfFixture;
using varolis::testing::RunTool;
using varolis::testing::ShellQuote;

// A page whose lookup returns false is reported and still adds an empty string, so later labels
// keep their positions in the comparison.
std::vector<std::string> AllLabels(PdfDocument& document) {
    PdfPageLabels labels(document.GetCatalog());
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < document.GetPageCount(); ++i) {
        std::string label;
        EXPECT_TRUE(labels.GetLabel(i, label));
        out.push_back(label);
    }
    return out;
}

TEST(PdfPageLabels, WritesEveryStyle) {
    // The labels text is the value of /PageLabels, and expected holds one entry per page, so its
    // size has to match pages.
    struct LabelCase {
        const char* name;
        int pages;
        std::string labels;
        std::vector<std::string> expected;
    };
    // Decimals without a prefix are padded to six characters; with a prefix they are not. Letters
    // repeat instead of counting on: 26 is Z, 27 AA, 28 BB. A page before the first key counts
    // backwards from it, so key 1 with start 1 gives page 0 the number 0. Start 2000000000 would
    // need some 77 million letters and comes out as digits, as does roman 4000.
    const LabelCase cases[] = {
        {"roman then decimal",
         6,
         "<< /Nums [0 << /S /r >> 4 << /S /D >>] >>",
         {"i", "ii", "iii", "iv", "     1", "     2"}},
        {"prefix and start",
         3,
         "<< /Nums [0 << /P (A-) /S /D /St 8 >>] >>",
         {"A-8", "A-9", "A-10"}},
        {"upper roman from 1994", 2, "<< /Nums [0 << /S /R /St 1994 >>] >>", {"MCMXCIV", "MCMXCV"}},
        {"letters", 3, "<< /Nums [0 << /S /A /St 26 >>] >>", {"Z", "AA", "BB"}},
        {"lower letters", 2, "<< /Nums [0 << /S /a >>] >>", {"a", "b"}},
        {"no style", 2, "<< /Nums [0 << /P (Cover) >> 1 << >>] >>", {"Cover", ""}},
        {"index before the first key", 2, "<< /Nums [1 << /S /D /P (x) >>] >>", {"x0", "x1"}},
        {"kids with limits",
         4,
         "<< /Kids [<< /Limits [0 1] /Nums [0 << /S /R >>] >> << /Limits [2 3] /Nums [2 << /S /D "
         "/P (p) >>] >>] >>",
         {"I", "II", "p1", "p2"}},
        {"node without nums or kids", 2, "<< /Kids [] >>", {"1", "2"}},
        {"letters past any real book",
         1,
         "<< /Nums [0 << /S /A /St 2000000000 >>] >>",
         {"2000000000"}},
        {"roman past 3999", 1, "<< /Nums [0 << /S /R /St 4000 >>] >>", {"4000"}},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        PdfFixture fixture = PagesFixture(c.pages, "/PageLabels " + c.labels);
        OpenedFixture opened(fixture);
        EXPECT_EQ(AllLabels(opened.document()), c.expected);
    }
}

// Without a tree, labels are plain page numbers and, unlike decimals from a tree, carry no
// padding.
TEST(PdfPageLabels, NumbersFromOneWithoutATree) {
    PdfFixture fixture = PagesFixture(10, "");
    OpenedFixture opened(fixture);
    std::vector<std::string> labels = AllLabels(opened.document());
    EXPECT_EQ(labels.front(), "1");
    EXPECT_EQ(labels.back(), "10");

    PdfPageLabels pageLabels(opened.document().GetCatalog());
    struct FindCase {
        const char* text;
        bool found;
        std::int32_t page;
    };
    // Text "5" is index 4. Numbers past the end, even one too large for 32 bits, report not found
    // but still give the last page, 9, and empty text gives 0. Text that is no number leaves the
    // caller's value alone, which the -7 start makes visible.
    const FindCase finds[] = {{"5", true, 4},
                              {"12", false, 9},
                              {"", false, 0},
                              {"99999999999999", false, 9},
                              {"abc", false, -7}};
    for (const FindCase& f : finds) {
        SCOPED_TRACE(f.text);
        std::int32_t page = -7;
        EXPECT_EQ(pageLabels.FindPage(f.text, page), f.found);
        EXPECT_EQ(page, f.page);
    }
}

TEST(PdfPageLabels, FindsPagesByLabel) {
    struct FindCase {
        const char* labels;
        int pages;
        const char* text;
        bool found;
        std::int32_t page;
    };
    // These label the pages i, ii, iii, iv, 1, 2.
    const char* roman = "<< /Nums [0 << /S /r >> 4 << /S /D >>] >>";
    const char* sides = "<< /Nums [0 << /S /D >> 1 << /P (AD-RIGHT) >> 2 << /P (ad-LEFT) >>] >>";
    // These label the pages 3-1, 3-2, 3-3, 4-1, 4-2.
    const char* parts = "<< /Nums [0 << /P (3-) /S /D >> 3 << /P (4-) /S /D >>] >>";
    // Case is ignored and padding does not matter: "II" finds ii, and "1" finds the padded label
    // at index 4. The start of a label is enough, and "ad" gives ad-LEFT on page 2, first by
    // alphabet though not by page. A miss still sets a page: "3-7" lands on index 2, the last of
    // the 3- labels.
    const FindCase cases[] = {
        {roman, 6, "1", true, 4},   {roman, 6, "II", true, 1},   {roman, 6, "zzz", false, 5},
        {roman, 6, "a", false, 0},  {sides, 3, "ad", true, 2},   {sides, 3, "Ad-Right", true, 1},
        {parts, 5, "3-2", true, 1}, {parts, 5, "3-7", false, 2}, {parts, 5, "4-9", false, 4},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(std::string(c.labels) + " " + c.text);
        PdfFixture fixture = PagesFixture(c.pages, std::string("/PageLabels ") + c.labels);
        OpenedFixture opened(fixture);
        PdfPageLabels labels(opened.document().GetCatalog());
        std::int32_t page = -1;
        EXPECT_EQ(labels.FindPage(c.text, page), c.found);
        EXPECT_EQ(page, c.page);
    }
}

TEST(PdfPageLabels, RefusesBadTreesAndPagesOutsideTheDocument) {
    const char* trees[] = {
        "10 0 R",  // a kid that is its own parent
        "11 0 R",  // two nodes naming each other
        "<< /Kids [<< /Limits [0] /Nums [0 << /S /D >>] >>] >>",
        "<< /Nums [(x) << /S /D >>] >>",
        "<< /Nums [0 /D] >>",
    };
    for (const char* tree : trees) {
        SCOPED_TRACE(tree);
        PdfFixture fixture = PagesFixture(2, std::string("/PageLabels ") + tree);
        // The three objects are added for each tree, though only the first two trees refer to
        // them. Limits of 0 to 9 cover page 1, so the lookup does not skip these nodes as out of
        // range.
        fixture.Add(10, "<< /Kids [10 0 R] /Limits [0 9] >>");
        fixture.Add(11, "<< /Kids [12 0 R] >>");
        fixture.Add(12, "<< /Kids [11 0 R] /Limits [0 9] >>");
        OpenedFixture opened(fixture);
        PdfPageLabels labels(opened.document().GetCatalog());
        std::string label;
        EXPECT_THROW(labels.GetLabel(1, label), V5R_EXCEPTION);
    }
    PdfFixture fixture = PagesFixture(2, "/PageLabels 10 0 R");
    fixture.Add(10, "<< /Kids [10 0 R] /Limits [0 9] >>");
    OpenedFixture opened(fixture);
    PdfPageLabels labels(opened.document().GetCatalog());
    // Checking the text as well as the type pins the refusal to the step that looks for the node
    // holding /Nums.
    try {
        std::string label;
        labels.GetLabel(0, label);
        ADD_FAILURE() << "a loop of the tree was walked";
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "PdfPageLabels::FindNumsNode()");
    }
    // The tree behind these calls is still the looping one, so returning false without a throw
    // means the page range, here 0 to 1, is tested before any walk. The caller's string stays as
    // it was.
    std::string label = "kept";
    EXPECT_FALSE(labels.GetLabel(-1, label));
    EXPECT_FALSE(labels.GetLabel(2, label));
    EXPECT_EQ(label, "kept");
}

TEST(PdfPageLabels, WritesRomanNumerals) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {1, "I"},   {4, "IV"},      {9, "IX"},         {14, "XIV"},         {40, "XL"},
        {90, "XC"}, {400, "CD"},    {1994, "MCMXCIV"}, {3999, "MMMCMXCIX"}, {0, ""},
        {-5, ""},   {4000, "4000"},
    };
    for (const auto& [number, roman] : cases) {
        // Starting from "junk" proves the output is replaced, not appended to, even where the
        // result is empty. Zero and negatives give no text; 3999 is the last number written in
        // numerals.
        std::string out = "junk";
        ToRoman(number, out);
        EXPECT_EQ(out, roman) << number;
    }
}

TEST(PdfPageLabels, AgreeWithQpdf) {
    // The ranges give i to iii, then XII and XIII, then A-8 to A-11. The decimal range has a
    // prefix, so its labels are unpadded and match the plain std::to_string() text built below.
    PdfFixture fixture = PagesFixture(
        9,
        "/PageLabels << /Nums [0 << /S /r >> 3 << /S /R /St 12 >> 5 << /S /D /P (A-) /St 8 >>] >>");
    OpenedFixture opened(fixture);
    std::istringstream json(
        RunTool("qpdf --json --json-key=pages " + ShellQuote(opened.path().string())));
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(json, tree);
    std::vector<std::string> expected;
    for (const auto& [unused, page] : tree.get_child("pages")) {
        const auto& label = page.get_child("label");
        // Reading /S and /St without a default throws if either is absent, so each range in the
        // fixture needs a style.
        const std::string style = label.get<std::string>("/S");
        const std::int32_t value = label.get<std::int32_t>("/St");
        // The "u:" default lets the substr(2) below work for pages without a /P, leaving an empty
        // prefix.
        std::string prefix = label.get<std::string>("/P", "u:");
        prefix = prefix.substr(2);  // qpdf writes text strings as "u:" and the text
        std::string text;
        if (style == "/D") {
            text = std::to_string(value);
        } else {
            ToRoman(value, text);
            // ToRoman() writes capitals, so the lower-case style is folded here, before the prefix
            // is added and could be changed too.
            if (style == "/r") std::transform(text.begin(), text.end(), text.begin(), ::tolower);
        }
        expected.push_back(prefix + text);
    }
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_EQ(AllLabels(opened.document()), expected);
}

}  // namespace
