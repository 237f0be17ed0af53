#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/content/font/PdfFont.h"
#include "pdf/devices/PdfDevice_ExtractText.h"
#include "tests/pdf/devices/TextPageFixture.h"

namespace {

using varolis::testing::FixtureBead;
using varolis::testing::FixtureNote;
using varolis::testing::TextDocument;
using varolis::testing::TextPageSpec;

std::vector<std::string> Texts(const PdfDevice_ExtractText::WordMap& words) {
    std::vector<std::string> texts;
    for (const auto& [key, run] : words) texts.push_back(run.GetText());
    return texts;
}

std::vector<std::string> Keys(const PdfDevice_ExtractText::WordMap& words) {
    std::vector<std::string> keys;
    for (const auto& [key, run] : words) keys.push_back(key);
    return keys;
}

std::vector<std::string> Extract(const TextPageSpec& spec) {
    TextDocument doc({spec});
    EXPECT_TRUE(doc.IsOpen());
    PdfDevice_ExtractText device;
    device.AttachPage(doc.Page(0));
    device.Render(0);
    return Texts(device.GetWords());
}

// 10-point Helvetica: blanks come for gaps above 1.5 (0.15 em), runs split above 10 (the em,
// at least 10) and the parts join again with a blank below 30 (3 em); kerning and character
// spacing within a word join its letters.
TEST(ExtractText, RunsSplitIntoWordsByTheirGaps) {
    struct Case {
        const char* content;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"BT /F1 10 Tf 100 700 Td (Hello) Tj ET", {"Hello"}},
        {"BT /F1 10 Tf 100 700 Td [(Hel) 60 (lo)] TJ ET", {"Hello"}},
        {"BT /F1 10 Tf 100 700 Td [(Hello) -300 (World)] TJ ET", {"Hello World"}},
        {"BT /F1 10 Tf 100 700 Td [(Hello) -2000 (World)] TJ ET", {"Hello World"}},
        {"BT /F1 10 Tf 100 700 Td [(Hello) -4000 (World)] TJ ET", {"Hello", "World"}},
        {"BT /F1 10 Tf 2 Tc 100 700 Td (Hello) Tj ET", {"Hello"}},
        {"BT /F1 10 Tf 100 700 Td (Two words) Tj ET", {"Two words"}},
        {"BT /F1 10 Tf 100 700 Td (\\226) Tj ET", {"-"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Extract(TextPageSpec{c.content}), c.words) << c.content;
}

// Spacing accents drawn inside a word are dropped, with a blank they leave between touching
// letters; one that ends a word stays; '*' becomes a blank; other words come out as shown.
TEST(ExtractText, InnerAccentsAreDroppedAndStarsBecomeBlanks) {
    struct Case {
        const char* content;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"BT /F1 10 Tf 100 700 Td (caf\\264e) Tj ET", {"cafe"}},
        {"BT /F1 10 Tf 100 700 Td (\\264abc) Tj ET", {"abc"}},
        {"BT /F1 10 Tf 100 700 Td (na\\250\\250ve) Tj ET", {"nave"}},
        {"BT /F1 10 Tf 100 700 Td (x \\264 y) Tj ET", {"x  y"}},
        {"BT /F1 10 Tf 100 700 Td (caf\\264) Tj ET", {"caf\xB4"}},
        {"BT /F1 10 Tf 100 700 Td (a*b) Tj ET", {"a b"}},
        {"BT /F1 10 Tf 100 700 Td (plain) Tj ET", {"plain"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Extract(TextPageSpec{c.content}), c.words) << c.content;
}

// Fragments of one word shown by separate runs with the same font on one baseline: joined
// without a blank 0.1 em apart, with one 0.5 em apart, not at all 4 em apart.
TEST(ExtractText, FragmentsOfOneWordAreMerged) {
    struct Case {
        double gap;
        std::vector<std::string> words;
    };
    // The advance of "Hel" in 10-point Helvetica is 7.22 + 5.56 + 2.22.
    const double hel = 15.0;
    const Case cases[] = {{1, {"Hello"}}, {5, {"Hel lo"}}, {40, {"Hel", "lo"}}};
    for (const Case& c : cases) {
        const std::string content = "BT /F1 10 Tf 100 700 Td (Hel) Tj ET BT /F1 10 Tf " + std::to_string(100 + hel + c.gap) +
                                    " 700 Td (lo) Tj ET";
        EXPECT_EQ(Extract(TextPageSpec{content}), c.words) << c.gap;
    }
}

// Text printed twice at almost the same place leaves one word; farther apart, two.
TEST(ExtractText, DuplicatesCloseTogetherLeaveOneWord) {
    EXPECT_EQ(Extract(TextPageSpec{"BT /F1 10 Tf 100 700 Td (Bold) Tj 0.3 0.2 Td (Bold) Tj ET"}),
              (std::vector<std::string>{"Bold"}));
    EXPECT_EQ(Extract(TextPageSpec{"BT /F1 10 Tf 100 700 Td (Bold) Tj 0 -8 Td (Bold) Tj ET"}),
              (std::vector<std::string>{"Bold", "Bold"}));
}

// Inside an article bead words sort by line from the top, then left to right: a word drawn
// later but half a unit higher on the same line still comes after the one left of it. Words
// outside ordinary articles (the filler bead is not one of the page's beads) sort after in
// drawing order; a line above y 3000 gets a negative line value.
TEST(ExtractText, KeysOrderWordsByBeadLineAndPosition) {
    TextPageSpec spec;
    spec.height = 4000;
    spec.beads = {{"Story", 0, 0, 300, 4000}, {"** FILLER **", 300, 0, 612, 4000}};
    spec.content =
        "BT /F1 10 Tf 200 700 Td (right) Tj ET BT /F1 10 Tf 100 700.5 Td (left) Tj ET "
        "BT /F1 10 Tf 100 600 Td (below) Tj ET BT /F1 10 Tf 400 700 Td (filler) Tj ET "
        "BT /F1 10 Tf 100 3500 Td (high) Tj ET";
    TextDocument doc({spec});
    ASSERT_TRUE(doc.IsOpen());
    PdfDevice_ExtractText device;
    device.AttachPage(doc.Page(0));
    device.Render(0);
    EXPECT_EQ(Keys(device.GetWords()),
              (std::vector<std::string>{"00|-0500|00100|00004", "00|02300|00100|00001", "00|02300|00200|00000",
                                        "00|02400|00100|00002", "01|00000|00000|00003"}));
    EXPECT_EQ(Texts(device.GetWords()), (std::vector<std::string>{"high", "left", "right", "below", "filler"}));
    const PdfTextRun& first = device.GetWords().begin()->second;
    EXPECT_NE(first.GetBeadNumber(), 0);
    EXPECT_EQ(const_cast<PdfTextRun&>(first).GetArticleTitle(), "Story");
}

// A production note over an article bead adds its name as a box entry; one outside any bead
// adds nothing.
TEST(ExtractText, ProductionNotesOverArticlesBecomeNamedRegions) {
    TextPageSpec spec;
    spec.beads = {{"Story", 0, 0, 300, 792}};
    spec.notes = {{50, 50, 150, 100, "Acme Plumbing"}, {400, 50, 500, 100, "Nowhere"}};
    TextDocument doc({spec});
    ASSERT_TRUE(doc.IsOpen());
    PdfDevice_ExtractText device;
    device.AttachPage(doc.Page(0));
    device.Render(0);
    ASSERT_EQ(device.GetWords().size(), 1u);
    const PdfTextRun& region = device.GetWords().begin()->second;
    EXPECT_TRUE(region.IsBox());
    EXPECT_EQ(region.GetText(), "Acme Plumbing");
    EXPECT_EQ(region.GetBox(0, -1), v5r::Rect(50, 50, 100, 50));
}

// The rule glyphs of the publisher's "+V0002" fonts shorten the font's ascent and descent to
// a third, once: further runs and renders leave them there.
TEST(ExtractText, RuleFontMetricsAreShortenedOnce) {
    TextPageSpec spec;
    spec.extraFonts = "/F4 40 0 R";
    spec.content = "BT /F4 10 Tf 100 700 Td (\\317\\317) Tj 0 -20 Td (\\317) Tj 0 -20 Td (\\317\\317) Tj ET";
    TextDocument doc({spec}, {{40, "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+V0002 /Encoding "
                                    "/WinAnsiEncoding /FontDescriptor 41 0 R >>"},
                              {41, "<< /Type /FontDescriptor /FontName /ABCDEF+V0002 /Flags 32 /Ascent 900 "
                                   "/Descent -300 /FontBBox [0 -300 1000 900] /MissingWidth 500 >>"}});
    ASSERT_TRUE(doc.IsOpen());
    PdfDevice_ExtractText device;
    device.AttachPage(doc.Page(0));
    for (int pass = 0; pass < 2; ++pass) {
        device.Render(0);
        ASSERT_EQ(device.GetWords().size(), 3u);
        const PdfFont* font = device.GetWords().begin()->second.GetFont();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetAscent(), 300) << pass;
        EXPECT_EQ(font->GetDescent(), -100) << pass;
        EXPECT_EQ(device.GetWords().begin()->second.GetText(), "--");
    }
}

// The codes of a Latin font drawn by a substitute, with no encoding named, are the standard
// code table's (0361 is "ae", 0371 "oslash"); a named encoding or a symbolic font keeps its own.
TEST(ExtractText, AnUnencodedLatinSubstituteReadsTheStandardCodeTable) {
    struct Case {
        const char* encoding;
        int flags;
        std::uint16_t first;
        std::uint16_t second;
    } cases[] = {
        {"", 32, 0xE6, 0xF8},
        {"/Encoding /WinAnsiEncoding", 32, 0xF1, 0xF9},
        {"/Encoding << /Differences [249 /ugrave] >>", 32, 0xE6, 0xF9},
        {"", 4, 0xF1, 0xF9},
    };
    for (const Case& c : cases) {
        TextPageSpec spec;
        spec.extraFonts = "/F4 40 0 R";
        spec.content = "BT /F4 10 Tf 100 700 Td (\\361\\371) Tj ET";
        TextDocument doc({spec},
                         {{40, std::string("<< /Type /Font /Subtype /TrueType /BaseFont /ArialMT ") +
                                   c.encoding + " /FontDescriptor 41 0 R >>"},
                          {41, "<< /Type /FontDescriptor /FontName /ArialMT /Flags " +
                                   std::to_string(c.flags) + " /FontBBox [0 -200 1000 900] >>"}});
        ASSERT_TRUE(doc.IsOpen());
        PdfDevice_ExtractText device;
        device.AttachPage(doc.Page(0));
        device.Render(0);
        ASSERT_EQ(device.GetWords().size(), 1u) << c.encoding;
        const PdfFont* font = device.GetWords().begin()->second.GetFont();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetWinAnsiChar(0361), c.first) << c.encoding << " " << c.flags;
        EXPECT_EQ(font->GetWinAnsiChar(0371), c.second) << c.encoding << " " << c.flags;
    }
}

// A word of 30000 glyphs keeps every character and point.
TEST(ExtractText, LongWordsKeepEveryGlyph) {
    const std::string word(30000, 'i');
    const std::vector<std::string> words = Extract(TextPageSpec{"BT /F1 0.1 Tf 1 700 Td (" + word + ") Tj ET"});
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0], word);
}

TEST(ExtractText, SameBaselineFollowsTheRunsDirection) {
    struct Case {
        v5r::Point a0, a1, b0, b1;
        bool same;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, {12, 0.5}, {20, 0.5}, true},
        {{0, 0}, {10, 0}, {12, 1.5}, {20, 1.5}, false},
        {{0, 0}, {0, 10}, {0.5, 12}, {0.5, 20}, true},
        {{0, 0}, {10, 10}, {12, 12}, {20, 20}, true},
        {{0, 0}, {10, 10}, {12, 14}, {20, 22}, false},
        {{0, 0}, {10, 10}, {12, 12}, {20, 30}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PdfDevice_ExtractText::IsSameBaseline(c.a0, c.a1, c.b0, c.b1, 1.01), c.same)
            << c.b0.x << "," << c.b0.y;
    }
}

}  // namespace
