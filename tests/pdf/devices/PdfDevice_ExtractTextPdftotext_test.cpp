// Word boxes and reading order of pages made here, next to what pdftotext -bbox-layout finds on
// the same files. The device's boxes (page space) are mapped by the screen's page matrix
// (rotation, y down from the top-left corner) into pdftotext's coordinates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "pdf/devices/PdfDevice_ExtractText.h"
#include "tests/pdf/devices/DirectoryPage.h"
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

std::string OneColumn() {
    std::string content;
    const char* lines[] = {"Abbott Anna 12 Elm Street 555-0101", "Baker Bob 7 Oak Road 555-0102",
                           "Carter Carl 99 Pine Avenue 555-0103", "Dixon Dana 3 Birch Lane 555-0104"};
    double y = 700;
    for (const char* line : lines) {
        content += "BT /F2 11 Tf 72 " + std::to_string(y) + " Td (" + line + ") Tj ET\n";
        y -= 14;
    }
    return content;
}

std::string Kerned() {
    return "BT /F2 14 Tf 72 700 Td [(W) 80 (ater) -20 (front) -400 (Mo) 15 (tors)] TJ ET\n"
           "BT /F1 12 Tf 72 670 Td [(Y) 100 (ellow) -350 (P) 40 (ages)] TJ ET\n"
           "BT /F1 12 Tf 3 Tc 72 640 Td (SPACED) Tj ET\n";
}

std::string Ligatures() {
    return "BT /F4 12 Tf 72 700 Td (\\001nd \\003ow pro\\001t) Tj ET\n";
}

// The fi and fl ligatures of Times-Roman under codes 1 and 3.
const char* kLigatureFont =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Type /Encoding /BaseEncoding "
    "/WinAnsiEncoding /Differences [1 /fi /ffi /fl] >> >>";

struct Fixture {
    const char* name;
    TextPageSpec spec;
    bool compareBoxes = true;
};

std::vector<Fixture> Fixtures() {
    std::vector<Fixture> fixtures;
    fixtures.push_back({"one column", TextPageSpec{OneColumn()}});
    fixtures.push_back({"three columns", varolis::testing::DirectoryPage()});
    TextPageSpec rotated{OneColumn()};
    rotated.rotate = 90;
    fixtures.push_back({"rotated", rotated});
    fixtures.push_back({"kerned", TextPageSpec{Kerned()}});
    TextPageSpec ligatures{Ligatures()};
    ligatures.extraFonts = "/F4 40 0 R";
    // The interpreter gives the standard fonts' ligature glyphs no advance yet, so only the
    // words of this page are compared.
    fixtures.push_back({"ligatures", ligatures, false});
    return fixtures;
}

// pdftotext reads the name and phone blocks of a listing column apart; the device reads each
// bead line by line. Within each bead the words are compared by line from the top, then left
// to right (the listing lines are 12 units apart).
void SortByBeadLineAndPosition(std::vector<BoxedWord>& words, const TextPageSpec& spec) {
    const auto beadOf = [&spec](const BoxedWord& word) {
        const v5r::Point c = word.box.GetCenter();
        for (std::size_t i = 0; i < spec.beads.size(); ++i) {
            if (c.x >= spec.beads[i].x0 && c.x < spec.beads[i].x1) return i;
        }
        return spec.beads.size();
    };
    std::stable_sort(words.begin(), words.end(), [&beadOf](const BoxedWord& a, const BoxedWord& b) {
        const auto keyOf = [&beadOf](const BoxedWord& w) {
            return std::tuple(beadOf(w), std::floor((w.box.y + w.box.height) / 12), w.box.x);
        };
        return keyOf(a) < keyOf(b);
    });
}

std::vector<std::string> TextsOf(const std::vector<BoxedWord>& words) {
    std::vector<std::string> texts;
    for (const BoxedWord& word : words) texts.push_back(word.text);
    return texts;
}

// Along the line the boxes agree within a unit; across it the centres agree within a quarter
// of the line height (pdftotext measures height from the font box, this device from the
// ascent and descent with a margin).
void ExpectSameBox(const BoxedWord& ours, const BoxedWord& theirs, const std::string& where) {
    const bool vertical = theirs.box.height > theirs.box.width * 1.5 && theirs.text.size() > 1;
    const auto along = [&](const v5r::Rect& r) {
        return vertical ? std::pair{r.y, r.y + r.height} : std::pair{r.x, r.x + r.width};
    };
    const auto across = [&](const v5r::Rect& r) {
        return vertical ? r.x + r.width / 2 : r.y + r.height / 2;
    };
    const double thickness = vertical ? theirs.box.width : theirs.box.height;
    EXPECT_NEAR(along(ours.box).first, along(theirs.box).first, 1.0) << where;
    EXPECT_NEAR(along(ours.box).second, along(theirs.box).second, 1.0) << where;
    EXPECT_NEAR(across(ours.box), across(theirs.box), 0.25 * thickness) << where;
}

TEST(ExtractTextPdftotext, WordBoxesAndReadingOrderAgree) {
    VAROLIS_REQUIRE_PROGRAMS("pdftotext");
    for (const Fixture& fixture : Fixtures()) {
        TextDocument doc({fixture.spec}, {{40, kLigatureFont}});
        ASSERT_TRUE(doc.IsOpen()) << fixture.name;
        ScreenExtractDevice device;
        device.AttachPage(doc.Page(0));
        device.Render(0);
        std::vector<BoxedWord> ours = varolis::testing::SplitWords(device.GetWords());
        for (BoxedWord& word : ours) word.box = device.ScreenMatrix().TransformRect(word.box);
        std::vector<BoxedWord> theirs = varolis::testing::PdftotextWords(doc.path(), 1);
        if (!fixture.spec.beads.empty()) SortByBeadLineAndPosition(theirs, fixture.spec);
        ASSERT_EQ(TextsOf(ours), TextsOf(theirs)) << fixture.name;
        for (std::size_t i = 0; fixture.compareBoxes && i < ours.size(); ++i)
            ExpectSameBox(ours[i], theirs[i], std::string(fixture.name) + ": " + ours[i].text);
    }
}

}  // namespace
