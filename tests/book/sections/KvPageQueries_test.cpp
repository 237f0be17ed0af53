// Listing queries of a page-description page: the line under a point and the link under it,
// moving between lines, columns and listings, listing texts and names, and the search for the
// listing that matches a name, by listing key and by surname key.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "book/sections/kvf/KvPage.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ScratchDir;

// W 600, two columns at 40 and 320, column width 260, gutter 20; indents 6 and 24.
const std::string kHeader =
    "1 10 1.0 |Arial| FT\r\n"
    "2 10 1.0 |Arial Bold| FT\r\n"
    "600 2 20 40 320 0 0 0 260 20 10 10 20 20 PD\r\n";

// A title block, five lines in column 1 (the third indented), two in column 2.
const std::vector<std::string> kTwoColumns = {
    "0 0 COL",
    "0 30 (f2:10) C(0) |WHITE PAGES| H1",
    "1 40 COL",
    "40 60 (f1:10) C(0) |Adams Ann| T",
    "40 72 (f1:10) C(0) |Baker Bob| T",
    "52 84 (f1:10) C(0) |Shop| T",
    "40 96 (f1:10) C(0) |Carter Cy| T",
    "40 100 300 100 1 0 L",
    "2 40 COL",
    "320 66 (f1:10) C(0) |Dale Di| T",
    "320 90 (f1:10) C(0) |Evans Ed| T",
    "-1 90 (f1:10) C(0) |www.evans.test|http://127.0.0.1/evans| CU",
};

// Every line gets its CR LF, the last one too, so the page file handed to Load ends on a finished
// line. An empty vector gives an empty text.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// The fixture keeps one page object, and each Read loads into it again. Items returned by Run
// point into that page, so they must be looked up anew after another Read.
class KvPageQueries : public ::testing::Test {
protected:
    // Reads the lines as page 3 of a section of the kind.
    KVF::KvPage& Read(const std::vector<std::string>& lines, std::int32_t kind = 7) {
        dir_.Write("wp.fnt", kHeader);
        // The path has to agree with the page number 3 given to Load below: the folder 00 holds
        // the hundreds and wp0003 the number within them.
        dir_.Write("pages/00/wp0003.kvf", Lines(lines));
        // The last argument is the base taken off the page number: 3 - 1 gives the page index 2
        // that the location test expects.
        page_.Load(kind, (dir_ / "pages").string() + "/", (dir_ / "wp.fnt").string(),
                   (dir_ / "xtr").string() + "/", 3, 1);
        return page_;
    }

    // The text run whose text is the given one; fails the test when there is none.
    const KVF::PageItem* Run(const std::string& text) const {
        // Blocks are walked in page order and the first match wins, so the sample pages keep their
        // run texts distinct.
        for (const KVF::ColumnBlock& block : page_.GetBlocks()) {
            for (const KVF::PageItem& item : block.items) {
                // Text() is null for an item that is no text run, such as the rule in the first
                // column, hence the test before the text is read.
                if (item.Text() && item.Text()->text == text) return &item;
            }
        }
        // The fatal FAIL would not compile here because the function returns a value, so this
        // records the failure and carries on.
        ADD_FAILURE() << "no run " << text;
        return nullptr;
    }

    // A null item and an item without text both become "(none)", which lets the tables state "no
    // item" as an ordinary expected text.
    static std::string TextOf(const KVF::PageItem* item) {
        return item && item->Text() ? item->Text()->text : std::string("(none)");
    }

    ScratchDir dir_;
    KVF::KvPage page_;
};

// The start lines lie at y 60, 72, 84 and 96 in column 1 and at 66 and 90 in column 2. A column
// move goes to the first line at or below the current height, or to the last line when none is
// that low: Baker at 72 goes to Evans at 90, and so does Carter at 96. Line and column moves with
// nowhere to go return the item itself, while NextListing returns null.
TEST_F(KvPageQueries, NavigationMovesByLineColumnAndListing) {
    KVF::KvPage& page = Read(kTwoColumns);
    using Move = const KVF::PageItem* (KVF::KvPage::*)(const KVF::PageItem&) const;
    const struct {
        const char* name;
        Move move;
        const char* from;
        const char* to;
    } cases[] = {
        {"next", &KVF::KvPage::NextItem, "Adams Ann", "Baker Bob"},
        {"next into the next column", &KVF::KvPage::NextItem, "Carter Cy", "Dale Di"},
        {"next on the last line", &KVF::KvPage::NextItem, "Evans Ed", "Evans Ed"},
        {"next from a later run of the line", &KVF::KvPage::NextItem, "www.evans.test",
         "www.evans.test"},
        {"previous", &KVF::KvPage::PrevItem, "Baker Bob", "Adams Ann"},
        {"previous from the next column", &KVF::KvPage::PrevItem, "Dale Di", "Carter Cy"},
        {"previous of the first line", &KVF::KvPage::PrevItem, "Adams Ann", "Adams Ann"},
        {"previous from a later run", &KVF::KvPage::PrevItem, "www.evans.test", "Dale Di"},
        {"next column, first line below", &KVF::KvPage::ItemInNextColumn, "Baker Bob", "Evans Ed"},
        {"next column, none below", &KVF::KvPage::ItemInNextColumn, "Carter Cy", "Evans Ed"},
        {"no next column", &KVF::KvPage::ItemInNextColumn, "Dale Di", "Dale Di"},
        {"previous column of the first", &KVF::KvPage::ItemInPrevColumn, "Baker Bob", "Baker Bob"},
        {"previous column", &KVF::KvPage::ItemInPrevColumn, "Dale Di", "Baker Bob"},
        {"previous column, lower line", &KVF::KvPage::ItemInPrevColumn, "Evans Ed", "Carter Cy"},
        {"next listing skips the indented line", &KVF::KvPage::NextListing, "Baker Bob",
         "Carter Cy"},
        {"next listing across columns", &KVF::KvPage::NextListing, "Carter Cy", "Dale Di"},
        {"next listing at the end", &KVF::KvPage::NextListing, "Evans Ed", "(none)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextOf((page.*c.move)(*Run(c.from))), c.to) << c.name;
    }
    // The title block comes first in the file, yet its heading is passed over, because listings
    // begin with the numbered columns.
    EXPECT_EQ(TextOf(page.FirstListing()), "Adams Ann");
    // The rule after Carter Cy is the next line start in its block.
    const KVF::PageItem* rule = page.NextLineStart(*Run("Carter Cy"));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->kind, KVF::ItemKind::kRule);
    // From the last item of column 1 the step goes on into the next block, so callers can walk a
    // whole page this way and must expect items without text.
    EXPECT_EQ(TextOf(page.NextLineStart(*rule)), "Dale Di");
}

// Column 1 ends at 40 + 260 = 300 and column 2 starts at 320, and the gutter is shared at its
// middle: x 310 still belongs to column 1 and x 311 to column 2. Within a column the first line
// whose y is not above the point is taken, so y 70 and y 72 both give Baker. A point below
// everything gives the last text line, not the rule at y 100.
TEST_F(KvPageQueries, ItemAtFindsTheLineUnderAPointInItsColumn) {
    KVF::KvPage& page = Read(kTwoColumns);
    const struct {
        std::int32_t x, y;
        const char* line;
    } cases[] = {
        {100, 70, "Baker Bob"},  {100, 72, "Baker Bob"}, {100, 0, "Adams Ann"},
        {100, 500, "Carter Cy"}, {310, 70, "Baker Bob"}, {311, 70, "Evans Ed"},
        {400, 0, "Dale Di"},     {9000, 80, "Evans Ed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextOf(page.ItemAt(c.x, c.y)), c.line) << c.x << "," << c.y;
    }
    // A page with its full-width block only has no column to look in.
    EXPECT_EQ(Read({"0 0 COL", "0 30 (f2:10) C(0) |ONLY| H1"}).ItemAt(100, 30), nullptr);
}

TEST_F(KvPageQueries, LinksAreFoundOnlyWhereTheyWereDrawn) {
    KVF::KvPage& page = Read(kTwoColumns);
    // The target starts with a text of its own to prove that a miss empties it instead of leaving
    // the old value.
    std::string target = "stale";
    // Before drawing no link has a rectangle.
    EXPECT_EQ(page.LinkAt(330, 85, target), 0);
    EXPECT_EQ(target, "");
    // A fatal check, since front() on an empty list is undefined.
    ASSERT_EQ(page.GetLinks().size(), 1u);
    // The test fills in the rectangle that drawing would set, as left, top, right and bottom. The
    // right edge lies outside: x 330 hits, x 400 misses.
    page.GetLinks().front().rect = {320, 80, 400, 92};
    EXPECT_EQ(page.LinkAt(330, 85, target), 1);
    EXPECT_EQ(target, "http://127.0.0.1/evans");
    EXPECT_EQ(page.LinkAt(400, 85, target), 0);
    EXPECT_EQ(target, "");
}

TEST_F(KvPageQueries, ItemLocationIsInPageUnits) {
    KVF::KvPage& page = Read(kTwoColumns);
    const Kv::PageLocation location = page.ItemLocation(*Run("Baker Bob"), 1);
    EXPECT_EQ(location.GetPageIndex(), 2);
    // The run is placed at 40, 72 in the page file, and the location lies half a unit less on both
    // axes.
    EXPECT_DOUBLE_EQ(location.GetX(), 39.5);
    EXPECT_DOUBLE_EQ(location.GetY(), 71.5);
}

TEST_F(KvPageQueries, ListingTextsAndNames) {
    KVF::KvPage& page = Read({
        "0 0 COL",
        "1 40 COL",
        "40 60 (f1:10) C(0) |Adams Ann| T",
        "40 72 (f2:10) C(0) |HARBOUR CITY PLUMBING| LT",
        "40 84 (f2:10) C(0) |AND HEATING| LT",
        "150 84 (f1:10) C(0) |12 Dock Rd| LT",
        "52 96 (f1:10) C(0) |Night Line| LT",
        "40 108 (f2:10) C(0) |BAY-| LT",
        "40 120 (f2:10) C(0) |VIEW| LT",
    });
    std::string line;
    std::string key;
    std::string start;
    // Night Line starts at 52, right of the column edge at 40, so its start word comes from the
    // nearest line above that begins at the edge, AND HEATING. Each text ends with a space after
    // its last run.
    page.GetListingText(*Run("Night Line"), line, key, start);
    EXPECT_EQ(start, "AND");
    EXPECT_EQ(line, "Night Line ");
    EXPECT_EQ(key, "Night Line ");
    // The two bold lines are joined into one name, while 12 Dock Rd on the second of them is in
    // the other font and stays out. Names come out in capitals, as Adams Ann shows. After BAY- the
    // name stops, hyphen kept, though VIEW below has the same font.
    const struct {
        const char* item;
        const char* name;
    } cases[] = {
        {"12 Dock Rd", "HARBOUR CITY PLUMBING AND HEATING "},
        {"Night Line", "HARBOUR CITY PLUMBING AND HEATING "},
        {"Adams Ann", "ADAMS ANN "},
        {"VIEW", "BAY- "},
    };
    for (const auto& c : cases) EXPECT_EQ(page.GetListingName(*Run(c.item)), c.name) << c.item;
}

TEST_F(KvPageQueries, SurnameSectionsKeyListingsUnderTheirSurname) {
    KVF::KvPage& page = Read(
        {
            "0 0 COL",
            "1 40 COL",
            "40 60 (f1:10) C(0) |SMITH John| T",
            "52 72 (f1:10) C(0) |Mary| T",
            "40 84 (f1:10) C(0) |DE LA ROSA Maria| T",
            "40 96 (f1:10) C(0) |AB CONSTRUCTION| T",
            "40 108 (f1:10) C(0) |ACME PLUMBING| T",
            "40 120 (f1:10) C(0) |LI WEI| T",
        },
        5);
    // Capital words before the first mixed-case word form the surname, so DE LA ROSA stays
    // together. In lines wholly in capitals ACME PLUMBING and LI WEI give their first word, but AB
    // CONSTRUCTION is kept whole.
    const struct {
        const char* line;
        const char* surname;
    } surnames[] = {
        {"SMITH John", "SMITH"},
        {"DE LA ROSA Maria", "DE LA ROSA"},
        {"AB CONSTRUCTION", "AB CONSTRUCTION"},
        {"ACME PLUMBING", "ACME"},
        {"LI WEI", "LI"},
    };
    for (const auto& c : surnames) EXPECT_EQ(page.SurnameKey(*Run(c.line)), c.surname) << c.line;
    std::string surname;
    // A listing's key runs on over the lines that start at or right of it.
    EXPECT_EQ(page.SurnameKeyLine(*Run("SMITH John"), surname), "SMITH JOHN MARY ");
    EXPECT_EQ(surname, "SMITH");
    // Mary has no surname of its own and takes SMITH from the line above that it is indented
    // under.
    EXPECT_EQ(page.SurnameKeyLine(*Run("Mary"), surname), "SMITH MARY ");
    // The search walks the same keys: the indented line is found under its surname.
    const KVF::PageItem* found = nullptr;
    std::int32_t length = 0;
    // The key of SMITH John runs "SMITH JOHN MARY " and shares just 6 characters with the search
    // text, whereas "SMITH MARY " shares all 10.
    EXPECT_EQ(page.FindText("SMITH MARY", found, length, false), Run("Mary"));
    EXPECT_EQ(found, Run("Mary"));
    EXPECT_EQ(length, 10);
    EXPECT_EQ(page.GetSelectedItem(), Run("Mary"));
    std::string line;
    std::string key;
    std::string start;
    page.GetListingText(*Run("Mary"), line, key, start);
    EXPECT_EQ(start, "SMITH");
    // This key keeps the case of the page, unlike the capitals of SurnameKeyLine.
    EXPECT_EQ(key, "SMITH Mary ");
}

TEST_F(KvPageQueries, FindTextSelectsTheBestListing) {
    KVF::KvPage& page = Read({
        "0 0 COL",
        "1 40 COL",
        "40 60 (f1:10) C(0) |ADAMS| T",
        "40 72 (f1:10) C(0) |BAKER| T",
        "52 84 (f1:10) C(0) |BAKERY SHOP| T",
        "40 96 (f1:10) C(0) |CARTER| T",
        "40 108 (f1:10) C(0) |SAINT JUDE CLINIC| T",
    });
    // The length is the number of leading characters the search text shares with the chosen key.
    // BAK fits BAKER and BAKERY SHOP equally well with 3, and the earlier line is taken.
    const struct {
        const char* text;
        const char* listing;
        std::int32_t length;
    } cases[] = {
        {"BAK", "BAKER", 3},
        {"CARTER", "CARTER", 6},
        // Between BAKER and CARTER: the longer common prefix wins.
        {"BAL", "BAKER", 2},
        {"CAB", "CARTER", 2},
        // Before every key and after every key.
        {"AAA", "ADAMS", 1},
        {"ZED", "SAINT JUDE CLINIC", 0},
    };
    for (const auto& c : cases) {
        const KVF::PageItem* found = nullptr;
        // Starting from -1 shows that a length of 0, as for ZED, is really written by the call.
        std::int32_t length = -1;
        EXPECT_EQ(TextOf(page.FindText(c.text, found, length, false)), c.listing) << c.text;
        EXPECT_EQ(TextOf(found), c.listing) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
        EXPECT_EQ(TextOf(page.GetSelectedItem()), c.listing) << c.text;
    }
    // With normalising, the keys pass the installed prefix replacement.
    KVF::KvPage::InstallKeyNormaliser([](std::string& key) {
        // Five characters are replaced and the space stays, so "SAINT JUDE CLINIC" becomes "ST
        // JUDE CLINIC" and matches all 7 characters of "ST JUDE".
        if (key.starts_with("SAINT ")) key.replace(0, 5, "ST");
    });
    const KVF::PageItem* found = nullptr;
    std::int32_t length = -1;
    page.FindText("ST JUDE", found, length, true);
    EXPECT_EQ(TextOf(found), "SAINT JUDE CLINIC");
    EXPECT_EQ(length, 7);
    page.FindText("ST JUDE", found, length, false);
    // Without normalising, "ST JUDE" and "SAINT JUDE CLINIC" agree in the S alone.
    EXPECT_EQ(length, 1);
    // The normaliser belongs to the class, not to one page, so it is cleared here to keep later
    // tests in the process free of it.
    KVF::KvPage::InstallKeyNormaliser({});
    // A page without text has no listing to select.
    Read({"0 0 COL"}).FindText("A", found, length, false);
    // The pointer still held an item of the page before, so null here proves that the search
    // resets it.
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(page.GetSelectedItem(), nullptr);
}

}  // namespace
