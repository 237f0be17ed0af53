// The document's rules of facing pages: right-hand pages by label number and parity, page boxes
// and the geometric pairing test, labels with the marks of spread halves and spreads in any
// letter case, and the spread mode characters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfPageLabels.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/document/OpenedFixture.h"

namespace {

using varolis::testing::OpenedFixture;
using varolis::testing::PagesFixture;
using varolis::testing::PdfFixture;

// A document whose pages carry the given labels, each through a /P of its own range.
PdfFixture LabelledPages(const std::vector<std::string>& labels) {
    // Each entry pairs a page index with a range that has a /P but no /S, so the prefix alone is
    // the whole label: "12" at index 0 becomes "0 << /P (12) >> ". Labels go in unescaped, so an
    // unbalanced parenthesis would break the string.
    std::string nums;
    for (std::size_t i = 0; i < labels.size(); ++i)
        nums += std::to_string(i) + " << /P (" + labels[i] + ") >> ";
    return PagesFixture(static_cast<int>(labels.size()),
                        "/PageLabels << /Nums [" + nums + "] >>");
}

// A label splits into prefix, number and mark. With a -RIGHT mark and no digits the number is 1,
// while the same text with -LEFT gives 0 and clears all parts. The mark comes back in capitals
// whatever its case, and only the empty label answers false.
TEST(PdfDocumentSpreads, SplitsLabelsIntoPrefixNumberAndSuffix) {
    // Four hundred digits overflow any integer type, so the expected number is held at the 32-bit
    // maximum.
    const std::string longDigits(400, '7');
    const std::string longText = std::string(1000, 'x') + "-right";
    const struct {
        std::string label;
        bool result;
        std::string prefix;
        std::int32_t number;
        std::string suffix;
    } cases[] = {
        {"", false, "", 0, ""},
        {"12", true, "", 12, ""},
        {"     5", true, "     ", 5, ""},
        {"A-10", true, "A-", 10, ""},
        {"12-LEFT", true, "", 12, "-LEFT"},
        {"A-RIGHT", true, "A", 1, "-RIGHT"},
        {"ad-Right", true, "ad", 1, "-RIGHT"},
        {"A-LEFT", true, "", 0, ""},
        {"xy-left", true, "", 0, ""},
        {"IV", true, "", 0, ""},
        {"-RIGHT", true, "", 0, ""},
        {longDigits, true, "", 2147483647, ""},
        {longText, true, std::string(1000, 'x'), 1, "-RIGHT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.substr(0, 20));
        // The stale values show that each output is written on every path, including the false
        // answer for the empty label.
        std::string prefix = "old", suffix = "old";
        std::int32_t number = -1;
        EXPECT_EQ(SplitPageLabel(c.label, prefix, number, suffix), c.result);
        EXPECT_EQ(prefix, c.prefix);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(suffix, c.suffix);
        EXPECT_EQ(PdfDocument::GetPageLabelNumber(c.label), c.number);
    }
}

// With '+' an odd number is a right page and an even one or 0 is a left page; '-' turns every
// answer round. So 12 is left, 13 is right, and IV, which yields 0, counts as even.
TEST(PdfDocumentSpreads, TellsRightPagesByLabelNumberAndParity) {
    const std::vector<std::string> labels = {"12", "A-RIGHT", "A-LEFT", "IV", "13-right", ""};
    // Label numbers 12, 1, 0, 0, 13 and, for the empty label, index + 1 = 6.
    const std::vector<bool> rightWithPlus = {false, true, false, false, true, false};
    PdfFixture fixture = LabelledPages(labels);
    OpenedFixture opened(fixture);
    PdfDocument& document = opened.document();
    // Both parities are set on the same open document, so a change must act on the very next call
    // without opening the file again.
    for (char parity : {'+', '-'}) {
        document.SetPageParity(parity);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            SCOPED_TRACE(std::string(1, parity) + labels[i]);
            EXPECT_EQ(document.IsRightPage(static_cast<std::int32_t>(i)),
                      parity == '+' ? rightWithPlus[i] : !rightWithPlus[i]);
        }
    }
    // Without labels the page number is index + 1.
    PdfFixture plain = PagesFixture(3, "");
    OpenedFixture unlabelled(plain);
    EXPECT_TRUE(unlabelled.document().IsRightPage(0));
    EXPECT_FALSE(unlabelled.document().IsRightPage(1));
    EXPECT_TRUE(unlabelled.document().IsRightPage(2));
}

// Parity is a setting of the document object, not loaded data: dropping the loaded objects must
// keep it, and closing must put the default back.
TEST(PdfDocumentSpreads, ParityGoesBackToPlusOnCloseButNotOnCleanRam) {
    PdfFixture fixture = PagesFixture(2, "");
    OpenedFixture opened(fixture);
    PdfDocument& document = opened.document();
    document.SetPageParity('-');
    document.CleanRAM();
    EXPECT_EQ(document.GetPageParity(), '-');
    // Index 0 is page number 1, a right page under '+', so a false answer here shows that '-' is
    // still in force after CleanRAM().
    EXPECT_FALSE(document.IsRightPage(0));
    document.Close();
    EXPECT_EQ(document.GetPageParity(), '+');
}

// The -LEFT and -RIGHT marks are cut from a label in any letter case, but a label that is nothing
// but a mark stays whole, as "-LEFT" does, and "-dt" is not cut at all.
TEST(PdfDocumentSpreads, ShowsLabelsWithoutHalfMarksAndSpreadsWithTheirMark) {
    const std::string longLabel = std::string(300, 'q') + "-LeFt";
    const std::vector<std::string> labels = {
        "11", "12-LEFT", "13-RIGHT", "ad-Right", "x-left", "-LEFT", "7-dt", "", longLabel};
    PdfFixture fixture = LabelledPages(labels);
    OpenedFixture opened(fixture);
    PdfDocument& document = opened.document();
    const struct {
        std::int32_t index;
        std::string label;  // GetPageLabel
    } cases[] = {{0, "11"}, {1, "12"}, {2, "13"}, {3, "ad"}, {4, "x"},
                 {5, "-LEFT"}, {6, "7-dt"}, {7, ""}, {8, std::string(300, 'q')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // The old text matters for index 7: its empty label still counts as found, answering 1,
        // and the call has to clear the string.
        std::string text = "old";
        EXPECT_EQ(document.GetPageLabel(c.index, text), 1);
        EXPECT_EQ(text, c.label);
        EXPECT_EQ(document.GetPageLabelText(c.index, false), c.label);
    }
    // Page 1 (12-LEFT) is a left page after the right page 0 (11): the spread over 1 and 2 is
    // shown by its left label, asked for by either index.
    EXPECT_EQ(document.GetPageLabelText(1, true), "12-DT");
    EXPECT_EQ(document.GetPageLabelText(2, true), "12-DT");
    // An empty label gets no mark (page 6, 7-dt, is a right page).
    EXPECT_EQ(document.GetPageLabelText(7, true), "");
    // A right page with no left page before it pairs with none: no spread, no mark.
    EXPECT_EQ(document.GetPageLabelText(0, true), "11");

    std::string text = "old";
    // One past the last index answers 0 rather than throwing.
    EXPECT_EQ(document.GetPageLabel(static_cast<std::int32_t>(labels.size()), text), 0);
    // The mark is recognised anywhere in the label, not just at its end, as "a-Dt-b" shows, but
    // its hyphen is required: "DT" alone does not count.
    for (const char* spread : {"12-DT", "12-dt", "a-Dt-b"}) EXPECT_TRUE(PdfDocument::IsDoubleTruckLabel(spread));
    for (const char* single : {"12", "", "-D", "DT"}) EXPECT_FALSE(PdfDocument::IsDoubleTruckLabel(single));
}

// The first range numbers indices 0 to 3 in small roman numerals, i to iv; the second starts
// decimal numbering again at 1 from index 4, so label "2" is index 5. Callers see and search
// decimal labels without padding.
TEST(PdfDocumentSpreads, StripsPaddingOfDecimalLabels) {
    PdfFixture fixture =
        PagesFixture(6, "/PageLabels << /Nums [0 << /S /r >> 4 << /S /D >>] >>");
    OpenedFixture opened(fixture);
    EXPECT_EQ(opened.document().GetPageLabelText(4, false), "1");
    EXPECT_EQ(opened.document().GetPageLabelText(3, false), "iv");
    std::int32_t index = -1;
    EXPECT_TRUE(opened.document().FindPageByLabel("2", index));
    EXPECT_EQ(index, 5);
}

// Two boxes pair when both are upright and close in size. The last two cases bracket the height
// limit: 660 of 792 is about 0.83 and passes, 650 of 792 is about 0.82 and fails. A page of half
// the size or one turned to landscape fails too.
TEST(PdfDocumentSpreads, PairsUprightPagesOfSimilarSize) {
    const struct {
        v5r::Rect left, right;
        bool pair;
    } cases[] = {
        {{0, 0, 612, 792}, {0, 0, 600, 780}, true},
        {{0, 0, 612, 792}, {0, 0, 792, 612}, false},
        {{0, 0, 612, 792}, {0, 0, 306, 396}, false},
        {{0, 0, 612, 792}, {0, 0, 612, 660}, true},
        {{0, 0, 612, 792}, {0, 0, 612, 650}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(PdfDocument::BoxesPair(c.left, c.right), c.pair);
}

// A page without its own /MediaBox takes the one of the root node, and a /CropBox is cut to the
// media box. The same pages then serve for the pairing test, so their sizes decide the expected
// spreads below.
TEST(PdfDocumentSpreads, ReadsPageBoxesWithInheritedEntries) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 /MediaBox [0 0 612 792] >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R >>");
    f.Add(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600.5 780] >>");
    f.Add(5, "<< /Type /Page /Parent 2 0 R /CropBox [-10 10 700 700] >>");
    f.Add(6, "<< /Type /Page /Parent 2 0 R /MediaBox [612 792 0 0] >>");
    f.Add(7, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 792 612] >>");
    f.SetTrailer("/Root 1 0 R");
    OpenedFixture opened(f);
    PdfDocument& document = opened.document();
    EXPECT_EQ(document.GetPageBox(0), v5r::Rect(0, 0, 612, 792));
    EXPECT_EQ(document.GetPageBox(1), v5r::Rect(0, 0, 600.5, 780));
    // The crop corners (-10, 10) and (700, 700) are clipped to x from 0 to 612 and y from 10 to
    // 700. Rect holds a width and a height, hence 612 and 690 rather than the far corner.
    EXPECT_EQ(document.GetPageBox(2), v5r::Rect(0, 10, 612, 690));
    // Corners given in reverse order are put right, so width and height come out positive.
    EXPECT_EQ(document.GetPageBox(3), v5r::Rect(0, 0, 612, 792));
    // Index 0 is a right page (number 1) with no page before it; 1 and 2 pair (600.5 by 780
    // and 612 by 690); 3 and 4 do not, 4 being landscape.
    const bool expected[] = {false, true, true, false, false};
    for (std::int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(document.IsDoubleTruck(i), expected[i]);
    }
}

// A box of three numbers and a box holding a string both throw when the box is asked for; opening
// the document does not check them.
TEST(PdfDocumentSpreads, RefusesPageBoxesThatAreNoBoxes) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    f.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612] >>");
    f.Add(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 (a) 792] >>");
    f.SetTrailer("/Root 1 0 R");
    OpenedFixture opened(f);
    EXPECT_THROW(opened.document().GetPageBox(0), V5R_EXCEPTION);
    EXPECT_THROW(opened.document().GetPageBox(1), V5R_EXCEPTION);
}

TEST(PdfDocumentSpreads, AcceptsOnlyTheThreeModeCharacters) {
    PdfDocument document;
    EXPECT_EQ(document.GetDoubleTruckMode(), '(');
    // The list ends with '(' twice: setting the mode already in force must also answer true, and
    // the refusal below then has a known mode to leave unchanged.
    for (char mode : {')', '*', '(', '('}) {
        EXPECT_TRUE(document.SetDoubleTruckMode(mode));
        EXPECT_EQ(document.GetDoubleTruckMode(), mode);
    }
    EXPECT_FALSE(document.SetDoubleTruckMode('x'));
    EXPECT_EQ(document.GetDoubleTruckMode(), '(');
}

}  // namespace
