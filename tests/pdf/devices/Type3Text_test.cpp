// Word boxes of text in a Type 3 font whose glyph space is 2000 units to the em (widths
// scaled by the font matrix, not by 1/1000), plain and rotated, next to what pdftotext
// -bbox-layout finds on the same file. The glyphs carry standard names, so both read the
// same text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/devices/PdfDevice_ExtractText.h"
#include "tests/pdf/devices/TextPageFixture.h"
#include "tests/pdf/devices/WordBoxes.h"
#include "tests/testing/Peers.h"

namespace {

using varolis::testing::BoxedWord;
using varolis::testing::TextDocument;
using varolis::testing::TextPageSpec;

class ScreenExtractDevice : public PdfDevice_ExtractText {
public:
    ~ScreenExtractDevice() override { ReleaseEngine(); }
    PdfMatrix ScreenMatrix() { return PdfDevice::GetPageMatrix(); }
};

constexpr int kFontNumber = 40;
constexpr int kGlyphNumber = 41;

std::string GlyphName(int code) {
    static const char* digits[] = {"zero", "one", "two",   "three", "four",
                                   "five", "six", "seven", "eight", "nine"};
    if (code == ' ') return "space";
    if (code >= '0' && code <= '9') return digits[code - '0'];
    return std::string(1, static_cast<char>(code));
}

bool Named(int code) {
    return code == ' ' || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
           (code >= 'a' && code <= 'z');
}

// Codes 32 to 122; every named glyph runs one procedure, the others have none. Widths vary
// between 0.4 and 0.7 em.
std::vector<std::pair<int, std::string>> Type3Objects() {
    std::string widths;
    std::string differences = "32";
    std::string procedures;
    for (int code = 32; code <= 122; ++code) {
        widths += std::to_string(Named(code) ? 800 + 100 * (code % 4) : 0) + " ";
        const std::string name = Named(code) ? GlyphName(code) : "g" + std::to_string(code);
        differences += " /" + name;
        if (Named(code)) procedures += "/" + name + " " + std::to_string(kGlyphNumber) + " 0 R ";
    }
    const std::string glyph = "0 0 0 0 800 1400 d1 0 0 800 1400 re f";
    return {{kFontNumber,
             "<< /Type /Font /Subtype /Type3 /FontMatrix [0.0005 0 0 0.0005 0 0] "
             "/FontBBox [0 -400 1800 1600] /FirstChar 32 /LastChar 122 /Widths [" +
                 widths + "] /Encoding << /Type /Encoding /Differences [" + differences +
                 "] >> /CharProcs << " + procedures + ">> >>"},
            {kGlyphNumber, "<< /Length " + std::to_string(glyph.size()) + " >>\nstream\n" + glyph +
                               "\nendstream"}};
}

// Along the line the boxes agree within a unit; across it the centres agree within a quarter
// of the line height.
void ExpectSameBox(const BoxedWord& ours, const BoxedWord& theirs, bool vertical) {
    const v5r::Rect& a = ours.box;
    const v5r::Rect& b = theirs.box;
    if (vertical) {
        EXPECT_NEAR(a.y, b.y, 1.0) << ours.text;
        EXPECT_NEAR(a.y + a.height, b.y + b.height, 1.0) << ours.text;
        EXPECT_NEAR(a.x + a.width / 2, b.x + b.width / 2, 0.25 * b.width) << ours.text;
        return;
    }
    EXPECT_NEAR(a.x, b.x, 1.0) << ours.text;
    EXPECT_NEAR(a.x + a.width, b.x + b.width, 1.0) << ours.text;
    EXPECT_NEAR(a.y + a.height / 2, b.y + b.height / 2, 0.25 * b.height) << ours.text;
}

TEST(Type3Text, WordBoxesAgreeWithPdftotext) {
    VAROLIS_REQUIRE_PROGRAMS("pdftotext");
    struct Case {
        const char* name;
        std::string content;
        bool vertical;
    };
    const Case cases[] = {
        {"plain",
         "BT /F9 12 Tf 72 700 Td (Acme Plumbing 555 0101) Tj 0 -20 Td 3 Tw "
         "(Spaced Words 42) Tj ET",
         false},
        {"rotated", "BT /F9 14 Tf 0 1 -1 0 300 300 Tm (Turned Line 77) Tj ET", true},
    };
    for (const Case& c : cases) {
        TextPageSpec spec{c.content};
        spec.extraFonts = "/F9 " + std::to_string(kFontNumber) + " 0 R";
        TextDocument doc({spec}, Type3Objects());
        ASSERT_TRUE(doc.IsOpen()) << c.name;
        ScreenExtractDevice device;
        device.AttachPage(doc.Page(0));
        device.Render(0);
        std::vector<BoxedWord> ours = varolis::testing::SplitWords(device.GetWords());
        for (BoxedWord& word : ours) word.box = device.ScreenMatrix().TransformRect(word.box);
        const std::vector<BoxedWord> theirs = varolis::testing::PdftotextWords(doc.path(), 1);
        ASSERT_EQ(ours.size(), theirs.size()) << c.name;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i].text, theirs[i].text) << c.name;
            ExpectSameBox(ours[i], theirs[i], c.vertical);
        }
    }
}

}  // namespace
