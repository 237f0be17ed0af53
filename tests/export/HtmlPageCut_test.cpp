// The piece ids of the HTML edition, and the checks the section's text exports make of the
// values and paths they are given.
#include <gtest/gtest.h>

#include <string>

#include "export/HtmlPageCut.h"
#include "export/PopularHeadingsExport.h"
#include "export/SectionTextExport.h"

namespace {

TEST(HtmlPageCut, PieceIdsAreBase36OfPageAndRotationThenObject) {
    struct Case {
        std::int32_t page;
        std::int32_t object;
        bool rotated;
        const char* id;
    };
    for (const Case& c : {Case{0, 1, false, "00000001"}, Case{1, 0, true, "00300000"}, Case{5, 35, false, "00A0000Z"},
                          Case{17, 36, false, "00Y00010"}, Case{23327, 60466175, true, "ZZZZZZZZ"}}) {
        EXPECT_EQ(HtmlPageCut::MakePieceId(c.page, c.object, c.rotated), c.id);
        EXPECT_EQ(HtmlPageCut::PiecePrefix(c.page, c.rotated), std::string(c.id, 3));
    }
}

TEST(SectionTextExport, FieldsHoldNoSeparatorOrLineBreak) {
    EXPECT_EQ(Kv::SectionTextExport::Field("a|b\r\nc"), "a%7Cb%0D%0Ac");
    EXPECT_EQ(Kv::SectionTextExport::Field("A %26 B"), "A %26 B");
}

TEST(PopularHeadingsExport, OnlyImagePathsInsideTheFragmentsFolderAreIcons) {
    for (const char* path : {"pipe.gif", "icons/pipe.GIF", "a/b/c.jpeg", "x.png", "x.jpg"})
        EXPECT_TRUE(Kv::PopularHeadingsExport::IsIconPath(path)) << path;
    for (const char* path : {"", "../x.gif", "icons/../../x.gif", "/etc/x.gif", "C:/x.gif", "http://h/x.gif",
                             "a\\x.gif", "x.txt", "x.svg", "x.gif?y", "icons//x.gif", "%2e%2e/x.gif", ".gif/x"})
        EXPECT_FALSE(Kv::PopularHeadingsExport::IsIconPath(path)) << path;
}

TEST(PopularHeadingsExport, TextKeepsCharacterReferencesAndEscapesMarkup) {
    EXPECT_EQ(Kv::PopularHeadingsExport::PageText("T &amp; C &#38; D & <b>\"'"),
              "T &amp; C &#38; D &amp; &lt;b&gt;&quot;&#39;");
}

TEST(PopularHeadingsExport, CellsKeepThePartsTheyLackFromTheCellBefore) {
    const auto cells = Kv::PopularHeadingsExport::ReadCells(
        "<TD x><A HREF=\"c.asp?h=A%20B\"><img SRC=\"i/a.gif\">Alpha</A></TD>"
        "<td y><a href=\"c.asp?h=C\">Gamma</a></td><td z>no link</td><td broken>");
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].heading, "A%20B");
    EXPECT_EQ(cells[0].icon, "i/a.gif");
    EXPECT_EQ(cells[0].text, "Alpha");
    EXPECT_EQ(cells[1].heading, "C");
    EXPECT_EQ(cells[1].icon, "i/a.gif");
    EXPECT_EQ(cells[1].text, "Gamma");
    EXPECT_EQ(cells[2].heading, "C");
    EXPECT_EQ(cells[2].text, "Gamma");
}

}  // namespace
