#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "pdf/devices/PdfDevice_InteractiveText.h"
#include "tests/pdf/devices/DirectoryPage.h"
#include "tests/pdf/devices/TextPageFixture.h"

namespace {

using varolis::testing::DirectoryBaseline;
using varolis::testing::DirectoryColumns;
using varolis::testing::DirectoryPage;
using varolis::testing::DirectoryPhone;
using varolis::testing::TextDocument;
using varolis::testing::TextPageSpec;
using Position = PdfDevice_InteractiveText::Position;

std::string Line(std::size_t column, std::size_t line) {
    return DirectoryColumns()[column].names[line] + " " + DirectoryPhone(column, line);
}

// A device point in the middle of a listing line's name (zoom 1: y measured from the top).
v5r::Point PointOnLine(std::size_t column, std::size_t line, double dx = 10) {
    return {DirectoryColumns()[column].left + 2 + dx, 792 - DirectoryBaseline(line) - 3};
}

class InteractiveText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(doc.IsOpen());
        layer.AttachPage(doc.Page(0));
    }
    std::string TextAt(Position position) {
        return layer.IsValidItem(position) ? position->second.GetText() : std::string("<end>");
    }

    TextDocument doc{{DirectoryPage()}};
    PdfDevice_InteractiveText layer;
};

// Each listing line of each column is one piece (name and phone joined with a blank), in
// column order and from the top down.
TEST_F(InteractiveText, PiecesAreTheLinesOfEachColumnInReadingOrder) {
    std::vector<std::string> expected;
    const auto columns = DirectoryColumns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (std::size_t line = 0; line < columns[c].names.size(); ++line) expected.push_back(Line(c, line));
    }
    EXPECT_TRUE(layer.IsStale());
    std::vector<std::string> texts;
    for (const auto& [key, piece] : layer.GetPieces()) texts.push_back(piece.GetText());
    EXPECT_FALSE(layer.IsStale());
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(layer.IsArticleAt(100, 100));
    EXPECT_FALSE(layer.IsArticleAt(5, 5));
}

TEST_F(InteractiveText, KeyboardMovesByWordColumnAndPage) {
    layer.SetCaretAt(PointOnLine(1, 1));
    EXPECT_EQ(TextAt(layer.GetCaretWord()), Line(1, 1));
    EXPECT_EQ(TextAt(layer.GetNextWord()), Line(1, 2));
    EXPECT_EQ(TextAt(layer.GetPrevWord()), Line(1, 0));
    EXPECT_EQ(TextAt(layer.GetNextColumnLine()), Line(2, 1));
    EXPECT_EQ(TextAt(layer.GetPrevColumnLine()), Line(0, 1));
    std::string text;
    EXPECT_TRUE(layer.GetCaretText(text));
    EXPECT_EQ(text, Line(1, 1));

    // The band of the caret's line runs across its column.
    v5r::Rect band;
    ASSERT_TRUE(layer.GetCaretLineRect(band));
    EXPECT_DOUBLE_EQ(band.x, 218);
    EXPECT_DOUBLE_EQ(band.width, 176);

    // Page moves: the first piece has no predecessor, the last no successor.
    layer.SetCaretWord(layer.Begin());
    EXPECT_EQ(TextAt(layer.GetPrevWord()), Line(0, 0));
    layer.SetCaretWord(layer.GetLastWord());
    EXPECT_EQ(TextAt(layer.GetCaretWord()), Line(2, 2));
    EXPECT_EQ(TextAt(layer.GetNextWord()), Line(2, 2));
    EXPECT_EQ(TextAt(layer.GetNextColumnLine()), Line(2, 2));

    layer.SetCaretWord(layer.End());
    EXPECT_FALSE(layer.GetCaretText(text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(layer.IsValidItem(layer.GetNextWord()));
}

// A drag over three lines of one column gives three rectangles: from the drag start to the
// column's right edge, across the column, and from its left edge to the drag end. Dragged
// upward it selects the same; dragged into the next column it is clamped to the first.
TEST_F(InteractiveText, SelectionByRectangle) {
    const v5r::Point start = PointOnLine(0, 0, 20);
    const v5r::Point end = PointOnLine(0, 2, 30);
    struct Case {
        const char* name;
        v5r::Point from, to;
    };
    const Case cases[] = {{"down", start, end}, {"up", end, start}};
    std::vector<std::vector<v5r::Rect>> results;
    for (const Case& c : cases) {
        v5r::Point to = c.to;
        std::vector<v5r::Rect> rects;
        layer.SelectRect(c.from, to, rects);
        ASSERT_EQ(rects.size(), 3u) << c.name;
        results.push_back(rects);
    }
    const std::vector<v5r::Rect>& rects = results[0];
    EXPECT_DOUBLE_EQ(rects[0].x, start.x);
    EXPECT_DOUBLE_EQ(rects[0].x + rects[0].width, 212);
    EXPECT_DOUBLE_EQ(rects[1].x, 36);
    EXPECT_DOUBLE_EQ(rects[1].width, 176);
    EXPECT_DOUBLE_EQ(rects[2].x, 36);
    EXPECT_DOUBLE_EQ(rects[2].x + rects[2].width, end.x);
    EXPECT_LT(rects[0].y, rects[1].y);
    EXPECT_LT(rects[1].y, rects[2].y);
    EXPECT_EQ(results[0][1], results[1][1]);
    EXPECT_EQ(results[0][0].y, results[1][0].y);
    EXPECT_EQ(results[0][2].y, results[1][2].y);

    EXPECT_TRUE(layer.IsInSelection(start, end, PointOnLine(0, 1, 100)));
    EXPECT_FALSE(layer.IsInSelection(start, end, PointOnLine(0, 3, 5)));

    std::string text;
    layer.GetSelectedText(start, end, text, rects);
    // Every character the line's rectangle covers any part of, as the drag tints them: from the
    // "e" the drag began inside on the first line, up to the "a" of "Drains" on the last.
    EXPECT_EQ(text, "e Plumbing 555-0100 " + Line(0, 1) + " City Dra");

    v5r::Point across = PointOnLine(1, 2);
    std::vector<v5r::Rect> clamped;
    layer.SelectRect(start, across, clamped);
    EXPECT_DOUBLE_EQ(across.x, 212);
    ASSERT_EQ(clamped.size(), 3u);
    EXPECT_DOUBLE_EQ(clamped[2].x + clamped[2].width, 212);
}

// Finding a listing by its text and highlighting its line: the highlight lies over the line's
// band in page space.
TEST_F(InteractiveText, FindAndHighlightAListing) {
    Position found = layer.End();
    for (Position it = layer.Begin(); it != layer.End(); ++it) {
        if (it->second.GetText().find("Budget") != std::string::npos) found = it;
    }
    ASSERT_TRUE(layer.IsValidItem(found));
    v5r::Rect band;
    ASSERT_TRUE(layer.GetLineRect(found, band));
    layer.AddHighlightRect(band, PdfRGB{255, 255, 0}, true);
    ASSERT_EQ(layer.GetHighlights().size(), 1u);
    const v5r::Rect page = layer.GetHighlightRect(0);
    EXPECT_DOUBLE_EQ(page.x, 400);
    EXPECT_DOUBLE_EQ(page.width, 176);
    EXPECT_LT(page.y, DirectoryBaseline(1));
    EXPECT_GT(page.y + page.height, DirectoryBaseline(1) + 6);
}

// After a zoom change the layer extracts again and the caret stays on its piece.
TEST_F(InteractiveText, CaretFollowsItsPieceAcrossZoom) {
    layer.SetCaretAt(PointOnLine(2, 1));
    ASSERT_EQ(TextAt(layer.GetCaretWord()), Line(2, 1));
    layer.SetZoom(2);
    EXPECT_TRUE(layer.IsStale());
    EXPECT_EQ(TextAt(layer.GetCaretWord()), Line(2, 1));
    v5r::Rect band;
    ASSERT_TRUE(layer.GetCaretLineRect(band));
    EXPECT_DOUBLE_EQ(band.x, 800);
    EXPECT_DOUBLE_EQ(band.width, 352);
}

// Zoom and origin set through the device base mark the layer stale too, so its words move.
TEST_F(InteractiveText, ZoomAndOriginThroughTheBaseMakeTheLayerStale) {
    const struct {
        double zoom, x, y;
    } cases[] = {{2, 0, 0}, {1, 50, -20}, {0.5, 10, 10}};
    for (const auto& c : cases) {
        static_cast<void>(layer.GetPieces());
        ASSERT_FALSE(layer.IsStale());
        PdfDevice& base = layer;
        base.SetZoom(c.zoom);
        base.SetOrigin(c.x, c.y);
        EXPECT_TRUE(layer.IsStale()) << c.zoom;
        const v5r::Point atZoom1 = PointOnLine(1, 2);
        EXPECT_EQ(TextAt(layer.FindWordAt({atZoom1.x * c.zoom + c.x, atZoom1.y * c.zoom + c.y})),
                  Line(1, 2))
            << c.zoom;
    }
}

// Words outside article beads do not enter the layer.
TEST(InteractiveTextPage, PageWithoutBeadsIsEmpty) {
    TextDocument doc({TextPageSpec{"BT /F1 10 Tf 100 700 Td (Hello) Tj ET"}});
    ASSERT_TRUE(doc.IsOpen());
    PdfDevice_InteractiveText layer;
    layer.AttachPage(doc.Page(0));
    EXPECT_TRUE(layer.GetPieces().empty());
    EXPECT_FALSE(layer.IsValidItem(layer.FindWordAt({100, 90})));
    v5r::Point end{200, 200};
    std::vector<v5r::Rect> rects;
    layer.SelectRect({50, 50}, end, rects);
    EXPECT_TRUE(rects.empty());
}

// The line reference of the keys belongs to one layer and starts afresh on every page: a layer
// whose first word lies just below another layer's last line still keys it on its own y.
TEST(InteractiveTextPage, LineReferenceBelongsToItsLayer) {
    TextPageSpec upper{"BT /F1 10 Tf 100 100 Td (Upper) Tj ET"};
    upper.beads = {{"Story", 0, 0, 612, 792}};
    TextPageSpec lower{"BT /F1 10 Tf 100 99.4 Td (Lower) Tj ET"};
    lower.beads = {{"Story", 0, 0, 612, 792}};
    TextDocument first({upper});
    TextDocument second({lower});
    ASSERT_TRUE(first.IsOpen() && second.IsOpen());
    PdfDevice_InteractiveText a;
    PdfDevice_InteractiveText b;
    a.AttachPage(first.Page(0));
    b.AttachPage(second.Page(0));
    ASSERT_EQ(a.GetPieces().size(), 1u);
    ASSERT_EQ(b.GetPieces().size(), 1u);
    EXPECT_EQ(a.GetPieces().begin()->first, "00|50692|50100");
    EXPECT_EQ(b.GetPieces().begin()->first, "00|50693|50100");
}

}  // namespace
