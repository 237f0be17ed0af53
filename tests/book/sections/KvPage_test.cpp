// Page-description pages: the header and page files read into the page model, the listing
// conventions applied while reading, bounded reading of malformed lines and fields, and the
// same page read from a folder and from a real web server.
#include "book/sections/kvf/KvPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "support/streams/StreamSettings.h"
#include "tests/book/sections/PageModelText.h"
#include "tests/testing/ChildRun.h"
#include "tests/testing/InstalledDownloadCache.h"
#include "tests/testing/NginxServer.h"
#include "tests/testing/NotAFile.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::DescribePage;
using varolis::testing::NginxServer;
using varolis::testing::PageRuns;
using varolis::testing::ScratchDir;

// W 600, two columns at 40 and 320, column width 260, gutter 20, margins 10, 10, 20 and 20.
const std::string kHeader =
    "1 10 1.0 arial.ttf |Arial| FT\r\n"
    "2 12 -1 |Times New Roman| FT\r\n"
    "600 2 20 40 320 0 0 0 260 20 10 10 20 20 PD\r\n";

// The closing CR LF on the last line counts: a page file that stops inside a line is reported as
// damaged by Load.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// The fixture holds one page that every Read loads afresh. The returned reference is to that same
// object, so a reference kept from an earlier Read shows the newest page.
class KvPageFile : public ::testing::Test {
protected:
    // Writes the header and page 1 (and any further files) and reads page 1.
    KVF::KvPage& Read(const std::vector<std::string>& page, const std::string& header = kHeader,
                      std::int32_t number = 1) {
        dir_.Write("wp.fnt", header);
        // Folder and file name are both worked out from the page number, in the way Load finds
        // them, so the two must change together.
        dir_.Write("pages/" + Folder(number) + "/wp" + Name(number) + ".kvf", Lines(page));
        // With a base of 0 the page index equals the page number.
        page_.Load(7, Prefix(), (dir_ / "wp.fnt").string(), (dir_ / "fonts/").string(), number, 0);
        return page_;
    }
    // The slash at the end is needed because the folder and file name are put straight after the
    // prefix.
    std::string Prefix() const { return (dir_ / "pages").string() + "/"; }
    // The folder is the page number in hundreds, in at least two digits: page 123 lies in 01 and
    // page 5 in 00.
    static std::string Folder(std::int32_t number) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", number / 100);
        return text;
    }
    // The file number is what is left within the hundred, in four digits: page 123 gives 0023.
    // Pages 23 and 123 therefore share a file name and differ by folder.
    static std::string Name(std::int32_t number) {
        char text[8];
        std::snprintf(text, sizeof text, "%04d", number % 100);
        return text;
    }

    ScratchDir dir_;
    KVF::KvPage page_;
};

TEST_F(KvPageFile, HeaderDefaultsGeometryAndFonts) {
    KVF::KvPage& page = Read({"0 0 COL"});
    // The default header has no LD, ID, TA or YD record, so the leader, the indents and the two
    // flags checked first are the built-in values.
    const KVF::PageHeader& header = page.GetHeader();
    EXPECT_EQ(header.leader, '-');
    EXPECT_EQ(header.indent1, 6);
    EXPECT_EQ(header.indent2, 24);
    EXPECT_FALSE(header.baseline);
    EXPECT_FALSE(header.relative);
    EXPECT_EQ(header.width, 600);
    EXPECT_EQ(header.columns, 2);
    // Positions are counted from 1, matching the column numbers in COL records.
    EXPECT_EQ(header.positions[1], 40);
    EXPECT_EQ(header.positions[2], 320);
    EXPECT_EQ(header.columnWidth, 260);
    EXPECT_EQ(header.marginRight, 20);
    // The width adds both side margins to the 600 of the header: 600 + 20 + 20.
    EXPECT_EQ(page.GetWidth(), 640);
    // With no items on the page, the bottom margin of 20 is all the height there is.
    EXPECT_EQ(page.GetHeight(), 20);
    ASSERT_EQ(page.GetFonts().size(), 2U);
    EXPECT_EQ(page.GetFonts()[0].fileName, "arial.ttf");
    EXPECT_EQ(page.GetFonts()[0].faceName, "Arial");
    // The file name in a font record may be left out; the face name between bars is still found,
    // and a size factor of -1 is kept as it is.
    EXPECT_EQ(page.GetFonts()[1].fileName, "");
    EXPECT_EQ(page.GetFonts()[1].faceName, "Times New Roman");
    EXPECT_DOUBLE_EQ(page.GetFonts()[1].sizeFactor, -1);
    EXPECT_TRUE(page.IsHeaderRead());
    EXPECT_TRUE(page.IsLayoutPending());

    // The PF form carries one position more than it has columns: here 20, 300, 600 and 900 for
    // three columns, followed by width 50 and gutter 10. The PD form has five position places
    // whatever the column count.
    Read({"0 0 COL"},
         "1000 3 10 20 300 600 900 50 10 0 0 5 5 PF\r\n~ LD\r\n3 9 ID\r\n1 TA\r\n"
         "1 YD\r\n");
    EXPECT_EQ(page.GetHeader().columns, 3);
    EXPECT_EQ(page.GetHeader().positions[3], 600);
    EXPECT_EQ(page.GetHeader().positions[4], 900);
    EXPECT_EQ(page.GetHeader().columnWidth, 50);
    EXPECT_EQ(page.GetHeader().leader, '~');
    EXPECT_EQ(page.GetHeader().indent2, 9);
    EXPECT_TRUE(page.GetHeader().baseline);
    EXPECT_TRUE(page.GetHeader().relative);
    // The margins of this header are 5 on each side: 1000 + 5 + 5.
    EXPECT_EQ(page.GetWidth(), 1010);
}

TEST_F(KvPageFile, MalformedHeaderRecordsAreSkipped) {
    const std::string header =
        // More columns than the position table holds, and a fixed form of five columns.
        "900 9 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 PF\r\n"
        "900 5 1 2 3 4 5 6 7 8 9 10 11 12 13 14 PD\r\n"
        "500 1 0 25 500 450 0 0 0 0 0 PF\r\n"
        // A font file name of 16 characters, a face name of 32, a path to leave the folder.
        "1 10 1 abcdefghijkl.ttf |Arial| FT\r\n"
        "2 10 1 a.ttf |abcdefghijklmnopqrstuvwxyzabcdef| FT\r\n"
        "3 10 1 ../../x/passwd |Safe| FT\r\n"
        "4 10 1 ..\\..\\win.ini |Safe| FT\r\n"
        "5 10 1 abcdefghijk.ttf |abcdefghijklmnopqrstuvwxyzabcde| FT\r\n"
        "99999999999 10 1 big.ttf |Big| FT\r\n";
    KVF::KvPage& page = Read({"0 0 COL"}, header);
    // Both refused records have a width of 900, so 1 and 500 show that they left nothing behind
    // and that the good record after them was still read.
    EXPECT_EQ(page.GetHeader().columns, 1);
    EXPECT_EQ(page.GetHeader().width, 500);
    std::vector<std::string> fonts;
    // Joining file and face name lets one comparison check the number of fonts, their order and
    // both names.
    for (const auto& font : page.GetFonts()) fonts.push_back(font.fileName + "|" + font.faceName);
    // Folders are cut off at slashes and at backslashes, so a font file is named by its last part
    // alone. The last entry holds the longest names accepted, 15 characters for the file and 31
    // for the face. The record whose number does not fit 32 bits is dropped.
    const std::vector<std::string> expected = {"passwd|Safe", "win.ini|Safe",
                                               "abcdefghijk.ttf|abcdefghijklmnopqrstuvwxyzabcde"};
    EXPECT_EQ(fonts, expected);
}

// The lines follow a fixed opening that the test adds itself, and the runs are those expected
// after the opening's own run.
struct ListingCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> runs;
};

// Joining the fixture with the parameter interface gives each case a new scratch folder and page.
class ListingConventions : public KvPageFile, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(ListingConventions, GiveTheRuns) {
    // The opening run lies at y 100, above the cases, which start at 110, so no case's own line is
    // the first text of its column.
    std::vector<std::string> lines = {"1 0 COL", "50 100 (f1:10) C(0) |Plumbers| T"};
    lines.insert(lines.end(), GetParam().lines.begin(), GetParam().lines.end());
    // A run is written as x, y, alignment letter and text, which makes a changed position or
    // alignment show up in the comparison.
    std::vector<std::string> runs = {"50,100,T:Plumbers"};
    runs.insert(runs.end(), GetParam().runs.begin(), GetParam().runs.end());
    EXPECT_EQ(PageRuns(Read(lines)), runs);
}

// Right-aligned runs move to x 300, the column's right edge at 40 + 260, and centred ones to 170,
// the middle of the column. A split phone number keeps the space before it, as in " 555-1234".
// Leaders between name and number become a run of alignment M. An overprint is dropped when place,
// text and font agree, whatever the colour class; the same text in font 2 stays.
INSTANTIATE_TEST_SUITE_P(
    KvPageFile, ListingConventions,
    ::testing::Values(
        ListingCase{"LeadersSplitOff",
                    {"50 110 (f1:10) C(0) |Smith John ------| T"},
                    {"50,110,T:Smith John", "50,110,T:------"}},
        ListingCase{"PhoneTailRightAligned",
                    {"50 110 (f1:10) C(0) |ABC 555-1234| T"},
                    {"50,110,T:ABC", "300,110,R: 555-1234"}},
        ListingCase{"LeadersBeforeAPhoneBecomeOne",
                    {"50 110 (f1:10) C(0) |Jones Ann----- 555-1234| T"},
                    {"50,110,T:Jones Ann", "50,110,M:-", "300,110,R: 555-1234"}},
        ListingCase{"LeadersOnlyBeforeAPhone",
                    {"50 110 (f1:10) C(0) |---- 555-1234| T"},
                    {"50,110,M:----", "300,110,R: 555-1234"}},
        ListingCase{"PhoneAloneNotSplit",
                    {"50 110 (f1:10) C(0) |555-1234| T", "50 120 (f1:10) C(0) |800-555-1234| T"},
                    {"50,110,T:555-1234", "50,120,T:800-555-1234"}},
        ListingCase{"PostalCodeNoPhone",
                    {"50 110 (f1:10) C(0) |Main St 12345-6789| T"},
                    {"50,110,T:Main St 12345-6789"}},
        ListingCase{"PhoneOnTheSameLine",
                    {"50 110 (f1:10) C(0) |Brown Bo| T", "150 110 (f1:10) C(0) |----| T",
                     "200 110 (f1:10) C(0) |555-1234| T"},
                    {"50,110,T:Brown Bo", "150,110,M:----", "300,110,R:555-1234"}},
        ListingCase{
            "CrossReferences",
            {"50 110 (f1:10) C(0) |See Yellow Pages| T", "50 120 (f1:10) C(0) |See Plumbers| T",
             "50 130 (f1:10) C(0) |Drains SEE BLUE PAGES| T"},
            {"50,110,T:See Yellow Pages", "300,120,R:See Plumbers",
             "300,130,R:Drains SEE BLUE PAGES"}},
        ListingCase{"YellowRunsDiscarded",
                    {"50 110 (f1:10) C(2) |Hidden| T", "50 120 (f1:10) C(2) |Shown| LT"},
                    {"50,120,L:Shown"}},
        ListingCase{"MissingXFromAlignment",
                    {"-1 110 (f1:10) C(0) |c| CT", "-1 120 (f1:10) C(0) |r| RT",
                     "-1 130 (f1:10) C(0) |l| LT", "-1 140 (f1:10) C(0) |x| XT",
                     "-1 150 (f1:10) C(0) |t| T"},
                    {"170,110,C:c", "300,120,R:r", "40,130,L:l", "-1,140,X:x", "-1,150,T:t"}},
        ListingCase{"OverprintedRunRemoved",
                    {"50 110 (f1:10) C(1) |Bold| T", "50 110 (f1:10) C(3) |Bold| T",
                     "50 120 (f1:10) C(1) |Other| T", "50 120 (f2:10) C(3) |Other| T"},
                    {"50,110,T:Bold", "50,120,T:Other", "50,120,T:Other"}}),
    [](const auto& info) { return info.param.name; });

// The length is counted back from the end of the text and takes in a space before the number: "ABC
// 555-1234" gives 8 + 1 = 9. Five digits, a hyphen and four digits count as a postal code and give
// 0, unless a letter is joined on, as in A12345-6789 with 10. Short numbers vary: "Dial 1411" is
// taken whole with 9, "Fire 911" gives the 3 digits without the space, and "x411" and "Tel-611"
// give 0.
TEST(KvPagePhoneTail, OfListingTexts) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {{"", 0},
                                                                    {"ab", 0},
                                                                    {"Dial 1411", 9},
                                                                    {"Dial 0", 6},
                                                                    {"411", 3},
                                                                    {"Fire 911", 3},
                                                                    {"Call 911", 3},
                                                                    {"Tel-611", 0},
                                                                    {"x411", 0},
                                                                    {"a 411", 5},
                                                                    {"ABC 555-1234", 9},
                                                                    {"555-1234", 8},
                                                                    {"A 1 800 555-1234", 15},
                                                                    {"A--555-1234", 8},
                                                                    {"Hill 12345-6789", 0},
                                                                    {"12345-6789", 0},
                                                                    {"A12345-6789", 10},
                                                                    {"Smith", 0}};
    for (const auto& [text, length] : cases) {
        // A split cuts the text at its size less this length, so a result equal to the size means
        // there is nothing in front of the number.
        EXPECT_EQ(KVF::KvPage::PhoneTailLength(text), length) << text;
    }
}

// With the YD flag set, each y is a step from the one before: 10, then 10 + 12 = 22. The second
// COL starts again from its own y of 0, so c lies at 7 and not at 41.
TEST_F(KvPageFile, RelativePositionsRestartAtEachColumn) {
    KVF::KvPage& page = Read({"1 0 COL", "50 10 (f1:10) C(0) |a| T", "50 12 (f1:10) C(0) |b| T",
                              "0 12 600 0 1 0 L", "2 0 COL", "50 7 (f1:10) C(0) |c| T"},
                             kHeader + "1 YD\r\n");
    const std::vector<std::string> expected = {"50,10,T:a", "50,22,T:b", "50,7,T:c"};
    EXPECT_EQ(PageRuns(page), expected);
    // The rule is the third item of the first block, after a and b.
    const auto& rule =
        std::get<KVF::RuleRecord>(std::next(page.GetBlocks().front().items.begin(), 2)->record);
    // The rule's first y is 12 below b, 22 + 12 = 34, and its second y is a step of 0 from the
    // first, so both ends come to 34.
    EXPECT_EQ(rule.values[1], 34);
    EXPECT_EQ(rule.values[3], 34);
}

TEST_F(KvPageFile, ItemsLinkToTheItemsBeforeThem) {
    // The loose run stands before any COL record, and the second column is opened twice, to show
    // how blocks are made in both situations.
    KVF::KvPage& page =
        Read({"9 9 (f1:10) C(0) |loose| T", "1 0 COL", "50 10 (f1:10) C(0) |a| T", "2 0 COL",
              "330 10 (f1:10) C(0) |b| T", "2 0 COL", "0 20 (f1:10) C(0) |HEADING| H"});
    const auto& blocks = page.GetBlocks();
    // Each COL opens a block of its own even when the number repeats, and the loose run gets one
    // as well: 1 + 3 = 4.
    ASSERT_EQ(blocks.size(), 4U);
    auto block = blocks.begin();
    EXPECT_EQ(block->index, 0);
    const KVF::PageItem& loose = block->items.front();
    const KVF::PageItem& a = (++block)->items.front();
    EXPECT_EQ(block->x, 40);
    // Left and right are the column's x plus the two default indents, 40 + 6 and 40 + 24. They are
    // limits for indented lines, not the edges of the column.
    EXPECT_EQ(block->left, 46);
    EXPECT_EQ(block->right, 64);
    // The loose run precedes a in the file but lies in block 0, and the chain of the columns does
    // not reach back into it.
    EXPECT_EQ(a.previous, nullptr);
    const KVF::PageItem& b = (++block)->items.front();
    // The chain does cross from one column into the next, which lets a listing continue at the top
    // of the following column.
    EXPECT_EQ(b.previous, &a);
    EXPECT_EQ(block->lastBefore, &a);
    // The heading has no item before it, although b stands earlier in the same column number.
    EXPECT_EQ((++block)->items.front().previous, nullptr);
    // Items hold the address of their block, so blocks must stay where they are once items point
    // to them.
    EXPECT_EQ(loose.block, &blocks.front());
}

TEST_F(KvPageFile, RecordsOfEveryKind) {
    KVF::KvPage& page = Read({
        "1 0 COL",
        "1 2 3 4 5 L",
        "1 2 3 4 5 6 7 8 9 10 P",
        "10 20 1.5 2 C(3) |..\\..\\Logo.TXT| IMG",
        "10 30 40 50 1 1 RGB(1,2,300) |Ad.BMP|Pix| DIB",
        "10 40 40 50 0 0 RGB(0,0,0) |ad.bmp|http://x/| DIBU",
        "10 50 1 1 C(3) |a.bmp| D",
        "10 60 0.5 0.25 RGB(10,20,30) |b.bmp| D",
        "10 70 1 1 C(1) |c.bmp| TD",
        "a comment %",
        "40 80 (f1:10) C(0) |Acme|http://acme.test/| LU",
        "40 90 (f1:10) C(0) |Map|map:12| M",
        "40 99 (f1:10) C(0) |Home|Plumbers| TH",
        "123 BPage",
    });
    const auto& items = page.GetBlocks().front().items;
    // The items keep the order of the lines, and each step of this iterator moves to the next
    // record above. A line added to the page must be matched by a step here.
    auto it = items.begin();
    // The line has five numbers for six places, and the last place is filled with 0.
    EXPECT_EQ(std::get<KVF::RuleRecord>(it->record).values,
              (std::array<std::int32_t, 6>{1, 2, 3, 4, 5, 0}));
    ++it;
    EXPECT_EQ(std::get<KVF::PanelRecord>(it->record).values[9], 10);
    const auto& mono = std::get<KVF::MonoBitmapRecord>((++it)->record);
    // The picture name loses its folders and is put in lower case, so a page made on a system that
    // ignores case still finds its file.
    EXPECT_EQ(mono.fileName, "logo.txt");
    EXPECT_DOUBLE_EQ(mono.xScale, 1.5);
    EXPECT_EQ(mono.colourClass, 3);
    const auto& dib = std::get<KVF::PictureRecord>((++it)->record);
    EXPECT_EQ(dib.fileName, "ad.bmp");
    EXPECT_EQ(dib.width, 40);
    EXPECT_TRUE(dib.fit);
    EXPECT_EQ(dib.tintFlags, 1);
    // Colour parts are held to 255, so the 300 in the page comes out as 255.
    EXPECT_EQ(dib.colour, (KVF::RgbColour{1, 2, 255}));
    // This steps over the DIBU picture, whose address is checked among the links further down.
    ++it;
    const auto& classed = std::get<KVF::PictureRecord>((++it)->record);
    // A colour class stands in for an RGB value here, and class 3 gives pure blue.
    EXPECT_EQ(classed.colour, (KVF::RgbColour{0, 0, 255}));
    // A D record gives scale factors instead of a size, so the width stays at -1, meaning not
    // given.
    EXPECT_EQ(classed.width, -1);
    const auto& rgb = std::get<KVF::PictureRecord>((++it)->record);
    EXPECT_EQ(rgb.colour, (KVF::RgbColour{10, 20, 30}));
    EXPECT_DOUBLE_EQ(rgb.yScale, 0.25);
    EXPECT_EQ(rgb.tintFlags, 1);
    EXPECT_EQ(std::get<KVF::PictureRecord>((++it)->record).tintFlags, 0);
    // A line that fits no record kind is not lost: it stays in the items as plain text.
    EXPECT_EQ(std::get<std::string>((++it)->record), "a comment %");
    // The BPage record overrides the page number 1 that was given to Load.
    EXPECT_EQ(page.GetPageNumber(), 123);

    std::vector<std::string> links;
    for (const auto& link : page.GetLinks()) {
        // The first rectangle value is part of the text to show that it is -1 until the page is
        // drawn.
        links.push_back(std::to_string(link.kind) + link.target + std::to_string(link.rect[0]));
    }
    // Links come in the order of their lines. The linked picture and the LU run share kind 6, the
    // M run has kind 7 and the TH run kind 8.
    const std::vector<std::string> expected = {"6http://x/-1", "6http://acme.test/-1", "7map:12-1",
                                               "8Plumbers-1"};
    EXPECT_EQ(links, expected);
    // The first letter of TH is the alignment and the H marks the link, so the run itself is an
    // ordinary T run.
    EXPECT_EQ(page.GetLinks().back().item->Text()->alignment, 'T');
    // The height is the lowest y on the page, 99, plus the bottom margin.
    EXPECT_EQ(page.GetHeight(), 99 + 20);
}

TEST_F(KvPageFile, LinesLongerThanTheLimitAreSkippedWhole) {
    const std::string prefix = "50 10 (f1:10) C(0) |";
    const std::string suffix = "| T";
    // The filling makes the line exactly as long as asked, without its line end. The length must
    // be at least that of prefix and suffix together, 23, or the unsigned subtraction wraps round.
    const auto line = [&](std::size_t length) {
        return prefix + std::string(length - prefix.size() - suffix.size(), 'x') + suffix;
    };
    // A length of 510 is the last one read, and 511 the first one refused. The line of 5000 shows
    // that the remainder of a long line is not taken for lines of its own.
    KVF::KvPage& page =
        Read({"1 0 COL", line(510), line(511), line(5000), "50 20 (f1:10) C(0) |next| T"});
    const auto runs = PageRuns(page);
    // Fatal, because the two runs are indexed below.
    ASSERT_EQ(runs.size(), 2U);
    // The text holds 510 - 20 - 3 = 487 filling characters, so the line at the limit is kept
    // without being shortened.
    EXPECT_EQ(runs[0].size(), std::string("50,10,T:").size() + 510 - prefix.size() - suffix.size());
    EXPECT_EQ(runs[1], "50,20,T:next");
}

TEST_F(KvPageFile, OutOfRangeNumbersAreBounded) {
    // Column 7 does not exist in a header of one column. The relative positions make the y values
    // add up past the 32-bit range, and so do the width and its margins.
    KVF::KvPage& page = Read(
        {"7 2147483000 COL", "-1 2147483000 (f1:10) C(0) |c| CT",
         "2147483647 5 (f1:10) C(0) |Zed 555-1234| T", "99999999999999 5 (f1:10) C(0) |big| T"},
        "2147483000 1 0 2147483000 0 0 0 0 2147483000 0 2147483000 2147483000 "
        "2147483000 2147483000 PD\r\n1 YD\r\n");
    // The sums stop at the largest 32-bit value instead of wrapping to a negative size.
    EXPECT_EQ(page.GetWidth(), 2147483647);
    EXPECT_EQ(page.GetHeight(), 2147483647);
    // A column number without a position puts its block at x 0.
    EXPECT_EQ(page.GetBlocks().front().x, 0);
}

TEST_F(KvPageFile, PlsFileServesWhenKvfIsMissing) {
    // The files are written by hand because Read would create the .kvf file as well, and the other
    // name would not be tried.
    dir_.Write("wp.fnt", kHeader);
    dir_.Write("pages/01/WP0023.PLS", Lines({"1 0 COL", "50 10 (f1:10) C(0) |from pls| T"}));
    page_.Load(7, Prefix(), (dir_ / "wp.fnt").string(), "", 123, 100);
    EXPECT_EQ(PageRuns(page_), std::vector<std::string>{"50,10,T:from pls"});
    // The base of 100 is taken off for the index, 123 - 100 = 23, while the folder 01 still comes
    // from the full page number.
    EXPECT_EQ(page_.GetPageIndex(), 23);
    // Bitmaps are looked for in the same folder as the page file.
    EXPECT_EQ(page_.BitmapPath("a.bmp"), Prefix() + "01/a.bmp");
}

TEST_F(KvPageFile, MissingFilesThrowNamingTheFile) {
    dir_.Write("wp.fnt", kHeader);
    try {
        page_.Load(7, Prefix(), (dir_ / "wp.fnt").string(), "", 5, 0);
        FAIL() << "no exception";
    } catch (const V5R_EXCEPTION& e) {
        // With neither file present, the message names the .kvf path, the first choice, and not
        // the .PLS one.
        EXPECT_NE(std::string(e.what()).find(Prefix() + "00/wp0005.kvf"), std::string::npos);
    }
    // The header is needed just as much as the page, so its absence is an exception too.
    EXPECT_THROW(page_.Load(7, Prefix(), (dir_ / "none.fnt").string(), "", 5, 0), V5R_EXCEPTION);
}

// A page file emptied, cut inside a line, larger than any real one, or no file at all (a named
// pipe a writer holds, a link to a device) is told naming it, and the page is left clear. A
// page whose lines end with a bare line feed reads as usual. Each load runs in a child with a
// deadline: a read of the pipe or the device would never end.
TEST_F(KvPageFile, DamagedOrNoPageFilesAreToldNamingTheFile) {
    // Two phone lines give the cut case something to lose: taking off the last 12 characters
    // leaves the file ending in "|Baker 5", inside the text and with no line end.
    const std::string whole = Lines({"1 0 COL", "50 10 (f1:10) C(0) |Abbott 555-0101| T",
                                     "50 22 (f1:10) C(0) |Baker 555-0102| T"});
    const std::string path = Prefix() + "00/wp0001.kvf";
    // The expected text has the same three parts as the one built from the caught fault, so path,
    // reason and state of the page are compared at once.
    const auto told = [&path](v5r::FileFault::Kind kind) {
        return path + " | " + v5r::FileFault::Reason(kind) + " | the page clear";
    };
    using Kind = v5r::FileFault::Kind;
    // The pipe is kept outside the table so that it stays held while the child is reading.
    std::unique_ptr<varolis::testing::HeldPipe> pipe;
    const struct {
        const char* damage;
        std::function<void()> make;
        std::string told;
    } cases[] = {
        {"emptied", [&] { dir_.Write("pages/00/wp0001.kvf", ""); }, told(Kind::kDamaged)},
        {"cut inside a line",
         [&] { dir_.Write("pages/00/wp0001.kvf", whole.substr(0, whole.size() - 12)); },
         told(Kind::kDamaged)},
        {"past the ceiling",
         [&] { varolis::testing::MakeSparseFile(path, KVF::KvPage::kMaxFileBytes + 1); },
         told(Kind::kDamaged)},
        {"a link to a device", [&] { varolis::testing::LinkToZeroDevice(path); },
         told(Kind::kUnreadable)},
        {"a named pipe", [&] { pipe = std::make_unique<varolis::testing::HeldPipe>(path, whole); },
         told(Kind::kUnreadable)},
        {"whole, with bare line feeds",
         [&] {
             // Abbott, the first text of the column, keeps its number in the run, while Baker's is
             // split off and moved to the right edge at 300.
             dir_.Write("pages/00/wp0001.kvf",
                        "1 0 COL\n50 10 (f1:10) C(0) |Abbott 555-0101| T\n"
                        "50 22 (f1:10) C(0) |Baker 555-0102| T\n");
         },
         "read: 50,10,T:Abbott 555-0101 50,22,T:Baker 300,22,R: 555-0102"},
    };
    dir_.Write("wp.fnt", kHeader);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        // Whatever the previous case left at the path goes first, so that Read makes a new plain
        // file and does not write into a pipe or through a link to a device.
        fs::remove(path);
        // The page is filled beforehand, so an empty page after the fault proves that Load dropped
        // the old content and did not merely add nothing.
        Read({"1 0 COL", "50 10 (f1:10) C(0) |left from before| T"});
        // The plain file has to go before a link or a pipe can be made under its name.
        fs::remove(path);
        c.make();
        // The result comes back from the child as one text, so the checks on the page are made
        // inside the function, where it was loaded.
        EXPECT_EQ(varolis::testing::RunInChild([&]() -> std::string {
                      try {
                          page_.Load(7, Prefix(), (dir_ / "wp.fnt").string(), "", 1, 0);
                          std::string runs = "read:";
                          for (const std::string& run : PageRuns(page_)) runs += " " + run;
                          return runs;
                      } catch (const v5r::FileFault& fault) {
                          return fault.GetPath() + " | " + v5r::FileFault::Reason(fault.GetKind()) +
                                 (PageRuns(page_).empty() ? " | the page clear" : " | the page kept");
                      }
                  }),
                  c.told);
        // The pipe is let go before the next case reuses the path. For a case that made no pipe
        // this does nothing.
        pipe.reset();
    }
}

TEST_F(KvPageFile, PageRectangleOfPortraitAndLandscapePages) {
    // The width is 560 + 20 + 20 = 600 and the height 780 + 20 = 800, so an upright page keeps its
    // own measures.
    Read({"0 0 COL", "0 780 1 1 L"}, "560 1 0 20 0 0 0 0 560 0 10 10 20 20 PD\r\n");
    EXPECT_EQ(page_.GetPageRect().width, 600);
    EXPECT_EQ(page_.GetPageRect().height, 800);
    // This page measures 800 by 580 + 20 = 600, wider than high.
    Read({"0 0 COL", "0 580 1 1 L"}, "760 1 0 20 0 0 0 0 760 0 10 10 20 20 PD\r\n");
    EXPECT_EQ(page_.GetPageRect().width, 800);
    // The height is not the page's own 600 but is worked out from the width, 800 × 11 / 8.5 =
    // 1035.294, which makes the rectangle upright again.
    EXPECT_NEAR(page_.GetPageRect().height, 1035.294, 0.001);
}

TEST_F(KvPageFile, OneBitBitmapsAreReadBitReversedAndInverted) {
    Read({"0 0 COL", "10 20 1 1 C(0) |Mark.TXT| IMG"});
    // The bitmap is written after the page was loaded, which works because it is opened by
    // ReadMonoBitmap and not by Load. The first line is the width, the second the height, and the
    // third is skipped.
    dir_.Write("pages/00/mark.txt", "20 \r\n2\r\nignored\r\n0x01, 0x80, \r\n0xff, 0x0F, \r\n");
    // This is a copy of the record, so the size and bits read below do not reach the page's own
    // item.
    auto bitmap = std::get<KVF::MonoBitmapRecord>(page_.GetBlocks().front().items.front().record);
    ASSERT_TRUE(page_.ReadMonoBitmap(bitmap));
    EXPECT_EQ(bitmap.width, 20);
    EXPECT_EQ(bitmap.height, 2);
    // Twenty pixels need 3 bytes, and the row is padded to 4.
    EXPECT_EQ(bitmap.rowBytes, 4);
    // Each byte has its bits turned round and then inverted: 0x01 becomes 0x80 and then 0x7F, and
    // 0x0F becomes 0xF0 and then 0x0F. The file gives two bytes for each row, and the places it
    // leaves open stay 0 without being inverted.
    const std::vector<std::uint8_t> bits = {0x7F, 0xFE, 0, 0, 0x00, 0x0F, 0, 0};
    EXPECT_EQ(bitmap.bits, bits);

    // The size is checked before any memory is taken for it; a width times height of this order
    // does not fit 32 bits.
    dir_.Write("pages/00/mark.txt", "2000000000\r\n2000000000\r\n\r\n");
    EXPECT_FALSE(page_.ReadMonoBitmap(bitmap));
    dir_.Write("pages/00/mark.txt", "-8\r\n2\r\n\r\n");
    EXPECT_FALSE(page_.ReadMonoBitmap(bitmap));
    bitmap.fileName = "missing.txt";
    // An absent bitmap gives false and no exception, unlike an absent page file, so a page can be
    // shown without its picture.
    EXPECT_FALSE(page_.ReadMonoBitmap(bitmap));
}

// The same page read from a folder and from nginx, through the download cache.
class KvPageServedFile : public KvPageFile {
protected:
    // The cache is declared before the server and so outlives it, as members are destroyed in
    // reverse order.
    varolis::testing::InstalledDownloadCache cache_;
    NginxServer server_;
};

TEST_F(KvPageServedFile, GivesTheSameModelAsTheLocalFile) {
    // The lines mix a heading, a split phone number, a link, a rule and a page number, so a
    // difference in any of these would show.
    const std::vector<std::string> lines = {"1 0 COL",
                                            "50 100 (f1:10) C(0) |Plumbers| H",
                                            "50 110 (f1:10) C(0) |Jones Ann----- 555-1234| T",
                                            "40 120 (f1:10) C(0) |Acme|http://acme.test/| LU",
                                            "0 130 600 130 1 3 L",
                                            "12 BPage"};
    // The description is taken as text at once, and the served page is read into a separate
    // object, so neither load can affect the other.
    const std::string local = DescribePage(Read(lines));
    server_.Put("book/wp.fnt", kHeader);
    // The names on the server follow the local folder layout, since Load puts the same folder and
    // file name after either prefix.
    server_.Put("book/pages/00/wp0001.kvf", Lines(lines));
    KVF::KvPage served;
    served.Load(7, server_.Url("book/pages/"), server_.Url("book/wp.fnt"), "", 1, 0);
    EXPECT_EQ(DescribePage(served), local);
    // Two empty descriptions would also be equal, so this makes sure that the page was really
    // read.
    EXPECT_NE(local.find("link 6http://acme.test/"), std::string::npos) << local;
}

}  // namespace
