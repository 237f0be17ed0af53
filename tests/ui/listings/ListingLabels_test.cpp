// The listing labels: where the labels go on the sheet, how names and long texts are laid in
// a label.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/listings/ListingLabels.h"

namespace varolis::testing {
namespace {

// Checks the label layout with plain numbers, without a printer: sheets needed, the place of each
// row, the printed form of a name and the wrapping of long text. Ten labels fill a column, so the
// column count decides both the page count and where a row lands. Wrap takes its text widths from
// a callback, which lets the test set a fixed width per character.
struct SheetCase {
    const char* what;
    std::int32_t columns;
    bool report;
    std::int32_t rows;
    std::int32_t pages;
};

TEST(ListingLabelsSheet, PagesFollowTheColumnsAndTheReportHasTwo) {
    // Three columns hold 30 labels a sheet, so 45 rows need 2 sheets and row 31 starts a second
    // one. Two columns hold 20, so 45 rows need 3; the report gives 3 as well, although three
    // columns were asked for.
    const SheetCase cases[] = {
        {"three columns", 3, false, 45, 2},  {"two columns", 2, false, 45, 3}, {"report", 3, true, 45, 3},
        {"a full sheet", 3, false, 30, 1},   {"one more", 3, false, 31, 2},    {"none", 3, false, 0, 0},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ListingLabels(c.columns, c.report, 100).PageCount(c.rows), c.pages);
    }
    EXPECT_EQ(ListingLabels(3, true, 100).Columns(), 2) << "the report never has three columns";
}

TEST(ListingLabelsSheet, LabelsFillTenAColumnThenTheNextColumnThenTheNextSheet) {
    const ListingLabels three(3, false, 100);
    EXPECT_EQ(three.FontHeight(), 200);
    EXPECT_EQ(three.FirstTop(), 800);
    struct Expected {
        std::int32_t row, page, x, top;
    };
    // Row 41 is the twelfth label of page 1: 41 - 30 = 11, which is column 1, second from the top,
    // so x is 180 + 3900 = 4080 and top is 800 + 1440.
    for (const Expected& e : {Expected{0, 0, 180, 800}, Expected{9, 0, 180, 800 + 9 * 1440},
                              Expected{10, 0, 4080, 800}, Expected{20, 0, 7980, 800}, Expected{29, 0, 7980, 800 + 9 * 1440},
                              Expected{30, 1, 180, 800}, Expected{41, 1, 4080, 800 + 1440}}) {
        SCOPED_TRACE("row " + std::to_string(e.row));
        const ListingLabels::Place place = three.PlaceOf(e.row);
        EXPECT_EQ(place.page, e.page);
        EXPECT_EQ(place.x, e.x);
        EXPECT_EQ(place.top, e.top);
    }
    const ListingLabels two(2, false, 100);
    EXPECT_EQ(two.PlaceOf(10).x, 6120);
    EXPECT_EQ(two.PlaceOf(20).page, 1);
    // The first top drops by 100 for every 10 tenths more, from 1000 at 80 to 600 at 120. Sizes
    // outside that range take the nearer end, and 104 counts as 100.
    for (auto [tenths, top] : {std::pair{80, 1000}, {90, 900}, {110, 700}, {120, 600}, {104, 800}, {60, 1000}, {140, 600}}) {
        SCOPED_TRACE(tenths);
        EXPECT_EQ(ListingLabels(3, false, tenths).FirstTop(), top);
    }
}

TEST(ListingLabelsName, FirstNameFirstUnlessKeptAndTheAddresseeAppended) {
    struct Case {
        const char* name;
        bool lastNameFirst;
        const char* addressee;
        const char* printed;
    };
    // The name is turned round at its comma and the blanks after it are dropped. With nothing
    // before the comma it stays as it is.
    const Case cases[] = {
        {"BAKER, TOM", false, "", "TOM BAKER"},
        {"BAKER, TOM", true, "", "BAKER, TOM"},
        {"BAKER,TOM", false, "", "TOM BAKER"},
        {"BAKER,  TOM", false, "", "TOM BAKER"},
        {",TOM", false, "", ",TOM"},
        {"ACME HARDWARE", false, "", "ACME HARDWARE"},
        {"BAKER, TOM", false, "Or Current Occupant", "TOM BAKER Or Current Occupant"},
        {"BAKER, TOM", true, "Or Current Occupant", "BAKER, TOM Or Current Occupant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListingLabels::LabelName(c.name, c.lastNameFirst, c.addressee), c.printed);
    }
}

TEST(ListingLabelsWrap, WordsFillFourLinesAtMostLaterLinesIndented) {
    // Two columns: a cell of 6120 - 325 = 5795 twips; a character (blank included) is 500 wide,
    // and a text's width counts one more blank, so ten characters fit.
    const ListingLabels two(2, false, 100);
    // Ten characters measure 11 * 500 = 5500 and fit in 5795; eleven measure 6000 and do not.
    const ListingLabels::Measure measure = [](const std::string& text) {
        return static_cast<std::int32_t>(text.size() + 1) * 500;
    };
    using Lines = std::vector<std::pair<std::int32_t, std::string>>;
    // A text that fits whole comes back unchanged, while wrapped lines are rebuilt word by word,
    // each word followed by one blank. Later lines start 70 further right, at 250.
    const auto wrap = [&](const std::string& text) {
        Lines lines;
        for (const ListingLabels::Line& line : two.Wrap(text, 180, measure)) lines.emplace_back(line.x, line.text);
        return lines;
    };
    EXPECT_EQ(wrap("TEN CHARS!"), (Lines{{180, "TEN CHARS!"}}));
    EXPECT_EQ(wrap("TOM  BAKER JONES"), (Lines{{180, "TOM BAKER "}, {250, "JONES "}}));
    EXPECT_EQ(wrap("AAAA BBBB CCCC DDDD EEEE FFFF GGGG HHHH III JJJ"),
              (Lines{{180, "AAAA BBBB "}, {250, "CCCC DDDD "}, {250, "EEEE FFFF "}, {250, "GGGG HHHH "}}))
        << "words past the fourth line are dropped";
    EXPECT_EQ(wrap("ABCDEFGHIJKLMNOP"), (Lines{{180, ""}, {250, ""}, {250, ""}, {250, ""}}))
        << "a word wider than the cell is not printed";
}

}  // namespace
}  // namespace varolis::testing
