#include "pdf/devices/PdfDevice_Interactive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gdi/Window.h"
#include "tests/pdf/devices/DirectoryPage.h"
#include "tests/pdf/devices/TextPageFixture.h"

namespace {

using varolis::testing::DirectoryBaseline;
using varolis::testing::DirectoryColumns;
using varolis::testing::DirectoryPage;
using varolis::testing::DirectoryPhone;
using varolis::testing::TextDocument;
using varolis::testing::TextPageSpec;

// The interactive device with the font slots the tests do not exercise; it records the boxes
// copied to the window.
class InteractiveDevice : public PdfDevice_Interactive {
public:
    ~InteractiveDevice() override { ReleaseEngine(); }
    void InitFont(PdfFont&) override {}
    void ReleaseFont(PdfFont&) override {}
    void Blit(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override {
        ++blits;
        PdfDevice_Interactive::Blit(x0, y0, x1, y1);
    }
    int blits = 0;
};

// A pixel as "red,green,blue".
template <typename Pixel>
std::string Text(const Pixel& p) {
    return std::to_string(p.red) + "," + std::to_string(p.green) + "," + std::to_string(p.blue);
}

TEST(PdfDevice_Interactive, TintMovesChannelsAboveTheHighlightAQuarterTowardIt) {
    struct Case {
        PdfRGB pixel, highlight, tinted;
    };
    const Case cases[] = {
        {{255, 255, 255}, {0, 0, 255}, {192, 192, 255}},
        {{255, 0, 0}, {0, 0, 255}, {192, 0, 0}},
        {{255, 255, 255}, {255, 0, 0}, {255, 192, 192}},
        {{0, 0, 0}, {255, 0, 0}, {0, 0, 0}},
        // (101 - 50) / 4 truncates to 12.
        {{101, 50, 49}, {50, 50, 50}, {89, 50, 49}},
    };
    for (const Case& c : cases) {
        const PdfRGB tinted = PdfDevice_Interactive::Tint(c.pixel, c.highlight);
        EXPECT_EQ(tinted, c.tinted) << int(c.pixel.red) << "," << int(c.pixel.green) << "," << int(c.pixel.blue);
    }
}

TEST(PdfDevice_Interactive, LineRectangleTruncatesOriginAndGrowsSizes) {
    struct Case {
        v5r::Rect band, line;
    };
    const Case cases[] = {
        {{36, 50.4, 176, 10.02}, {36, 50, 176, 11}},
        {{218.7, 61.9, 175.5, 10}, {218, 61, 176, 10}},
        {{0, 0, 0.005, 0.01}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(PdfDevice_Interactive::LineRectOf(c.band), c.line) << c.band.height;
}

// The directory page with a blue block across the middle of the first column's lines, between
// the names and the phone numbers.
TextPageSpec BlockedDirectory() {
    TextPageSpec spec = DirectoryPage();
    spec.content += "0 0 1 rg 125 700 20 60 re f\n";
    return spec;
}

std::string Line(std::size_t column, std::size_t line) {
    return DirectoryColumns()[column].names[line] + " " + DirectoryPhone(column, line);
}

// A device point on a listing line's name (zoom 1).
v5r::Point PointOnLine(std::size_t column, std::size_t line) {
    return {DirectoryColumns()[column].left + 12, 792 - DirectoryBaseline(line) - 3};
}

class Interactive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(doc.IsOpen());
        device.SetDC(held.Get());
        device.AttachPage(doc.Page(0));
    }
    void TearDown() override { device.AttachPage(nullptr); }

    std::string CaretText() {
        std::string text;
        device.GetCaretText(text);
        return text;
    }
    v5r::Rect CaretBand() {
        v5r::Rect band;
        EXPECT_TRUE(device.GetCaretWordRect(band));
        return band;
    }
    gdi::RgbQuad At(double x, double y) const {
        return window.GetPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    }
    // The pixel of the caret band's middle row at x.
    gdi::RgbQuad InBand(const v5r::Rect& band, double x) const { return At(x, band.y + band.height / 2); }

    TextDocument doc{{BlockedDirectory()}};
    gdi::Window window{612, 792};
    gdi::WindowDC held{window};
    InteractiveDevice device;
};

constexpr double kWhiteX = 110;
constexpr double kBlueX = 135;
const PdfRGB kWhite{255, 255, 255};
const PdfRGB kBlue{0, 0, 255};
// Tinted toward the default red.
const PdfRGB kTintedWhite{255, 192, 192};
const PdfRGB kTintedBlue{0, 0, 192};

TEST_F(Interactive, BeforeTheFirstRenderTheCaretMovesButNothingIsPainted) {
    device.SetCaretAt(PointOnLine(0, 1));
    EXPECT_EQ(CaretText(), Line(0, 1));
    EXPECT_FALSE(device.IsRendered());
    EXPECT_EQ(device.blits, 0);
    EXPECT_EQ(Text(kWhite), Text(InBand(CaretBand(), kBlueX)));

    // Attaching the page again needs a new render before the caret paints.
    device.Render(0);
    EXPECT_TRUE(device.IsRendered());
    device.AttachPage(doc.Page(0));
    EXPECT_FALSE(device.IsRendered());
    const int blits = device.blits;
    device.SetCaretAt(PointOnLine(0, 2));
    EXPECT_EQ(CaretText(), Line(0, 2));
    EXPECT_EQ(device.blits, blits);
}

// The rendered page shows the caret's line tinted; moving to the next column's line paints
// the old line plain again and the new one tinted, without rendering the page.
TEST_F(Interactive, CaretLineIsTintedOnTheRenderedPage) {
    device.SetCaretAt(PointOnLine(0, 1));
    device.Render(0);
    const v5r::Rect first = CaretBand();
    EXPECT_EQ(Text(kTintedWhite), Text(InBand(first, kWhiteX)));
    EXPECT_EQ(Text(kTintedBlue), Text(InBand(first, kBlueX)));
    // The line above and the next column stay plain.
    EXPECT_EQ(Text(kBlue), Text(At(kBlueX, first.y - 3)));
    EXPECT_EQ(Text(kWhite), Text(InBand(first, 300)));
    EXPECT_EQ(device.GetLineRect(), PdfDevice_Interactive::LineRectOf(first));

    device.SelectNextLine();
    EXPECT_EQ(CaretText(), Line(1, 1));
    const v5r::Rect second = CaretBand();
    EXPECT_EQ(Text(kBlue), Text(InBand(first, kBlueX)));
    EXPECT_EQ(Text(kWhite), Text(InBand(first, kWhiteX)));
    EXPECT_EQ(Text(kTintedWhite), Text(InBand(second, second.x + second.width / 2)));

    device.SelectPrevLine();
    device.SelectNextWord();
    EXPECT_EQ(CaretText(), Line(0, 2));
    EXPECT_EQ(Text(kWhite), Text(InBand(second, second.x + second.width / 2)));
    EXPECT_EQ(Text(kTintedBlue), Text(InBand(CaretBand(), kBlueX)));
    device.SelectPrevWord();
    EXPECT_EQ(CaretText(), Line(0, 1));

    device.ClearCaret();
    EXPECT_FALSE(device.IsValidWord(device.GetCaretWord()));
    EXPECT_EQ(Text(kBlue), Text(InBand(first, kBlueX)));
}

// Moving to the word the caret is on repaints only the tinted line: one copy fewer than a move
// to another word, which paints the old line plain first.
TEST_F(Interactive, MovingToTheSameWordDoesNotRepaintItPlain) {
    device.Render(0);
    device.SetCaretAt(PointOnLine(0, 1));
    int blits = device.blits;
    device.SetCaretAt(PointOnLine(0, 1));
    const int same = device.blits - blits;
    blits = device.blits;
    device.SetCaretAt(PointOnLine(0, 2));
    EXPECT_EQ(device.blits - blits, same + 1);
    EXPECT_EQ(Text(kTintedWhite), Text(InBand(CaretBand(), kWhiteX)));
}

TEST_F(Interactive, HighlightColourTintsTheLine) {
    device.SetHighlightColor(0, 0, 255);
    device.Render(0);
    device.SetCaretAt(PointOnLine(0, 1));
    const PdfRGB tinted{192, 192, 255};
    EXPECT_EQ(Text(tinted), Text(InBand(CaretBand(), kWhiteX)));
    EXPECT_EQ(Text(kBlue), Text(InBand(CaretBand(), kBlueX)));
}

// A zoom change rebuilds the line images: the next render shows the line at its new place.
TEST_F(Interactive, RenderAfterZoomTintsTheLineAtItsNewPlace) {
    device.SetCaretAt(PointOnLine(0, 1));
    device.SetZoom(0.5);
    device.Render(0);
    EXPECT_EQ(CaretText(), Line(0, 1));
    const v5r::Rect band = CaretBand();
    EXPECT_DOUBLE_EQ(band.x, 18);
    EXPECT_EQ(Text(kTintedBlue), Text(InBand(band, kBlueX / 2)));
    EXPECT_EQ(Text(kTintedWhite), Text(InBand(band, kWhiteX / 2)));
}

// A page control holds its device as a PdfDevice: zoom and origin set through the base still
// move the text layer, so the caret lands on the word under the moved point.
TEST_F(Interactive, ZoomAndOriginThroughTheBaseReachTheTextLayer) {
    device.SetCaretAt(PointOnLine(0, 1));
    PdfDevice& base = device;
    base.SetZoom(0.5);
    base.SetOrigin(40, 30);
    EXPECT_DOUBLE_EQ(device.GetTextDevice().GetZoom(), 0.5);
    EXPECT_DOUBLE_EQ(device.GetTextDevice().GetOriginX(), 40);
    EXPECT_DOUBLE_EQ(device.GetTextDevice().GetOriginY(), 30);
    const v5r::Point atZoom1 = PointOnLine(0, 2);
    device.SetCaretAt({atZoom1.x / 2 + 40, atZoom1.y / 2 + 30});
    EXPECT_EQ(CaretText(), Line(0, 2));
}

TEST_F(Interactive, WithTheTextLayerOffEveryCaretOperationDoesNothing) {
    device.Render(0);
    device.SetTextLayer(0);
    const int blits = device.blits;
    using Operation = void (*)(PdfDevice_Interactive&);
    const Operation operations[] = {
        [](PdfDevice_Interactive& d) { d.SetCaretAt(PointOnLine(0, 1)); },
        [](PdfDevice_Interactive& d) { d.SelectNextWord(); },
        [](PdfDevice_Interactive& d) { d.SelectPrevWord(); },
        [](PdfDevice_Interactive& d) { d.SelectNextLine(); },
        [](PdfDevice_Interactive& d) { d.SelectPrevLine(); },
    };
    for (const Operation operation : operations) {
        operation(device);
        EXPECT_FALSE(device.IsValidWord(device.GetCaretWord()));
        EXPECT_EQ(device.blits, blits);
    }
    // A caret placed while on stays in place and its line is not tinted by a render.
    device.SetTextLayer(1);
    device.SetCaretAt(PointOnLine(0, 1));
    device.SetTextLayer(0);
    device.ClearCaret();
    device.SelectNextWord();
    EXPECT_EQ(CaretText(), Line(0, 1));
    device.Render(0);
    EXPECT_EQ(Text(kBlue), Text(InBand(CaretBand(), kBlueX)));
}

TEST_F(Interactive, TextOfADrag) {
    std::vector<v5r::Rect> rects;
    std::string text;
    device.GetTextInRect(PointOnLine(0, 0), PointOnLine(0, 1), rects, text);
    EXPECT_EQ(rects.size(), 2u);
    // From the drag start inside the first name to the drag end inside the second.
    EXPECT_NE(text.find(DirectoryPhone(0, 0)), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "Be") << text;
    EXPECT_TRUE(device.HasWordsInRect(PointOnLine(0, 0), PointOnLine(0, 1)));
    EXPECT_FALSE(device.HasWordsInRect({1, 1}, {5, 5}));
    device.GetTextInRect({1, 1}, {5, 5}, rects, text);
    EXPECT_TRUE(rects.empty());
    EXPECT_EQ(text, "");
}

// The bead tests tell the two marker articles from ordinary ones at device points.
TEST(PdfDevice_Interactive, BeadKindsAtDevicePoints) {
    TextPageSpec spec{"BT /F1 9 Tf 40 700 Td (Ad) Tj ET BT /F1 9 Tf 240 700 Td (Fill) Tj ET "
                      "BT /F1 9 Tf 440 700 Td (Story) Tj ET"};
    spec.beads = {{"** DISPLAY AD **", 36, 400, 212, 756},
                  {"** FILLER **", 218, 400, 394, 756},
                  {"Plumbers", 400, 400, 576, 756}};
    TextDocument doc({spec});
    ASSERT_TRUE(doc.IsOpen());
    InteractiveDevice device;
    device.AttachPage(doc.Page(0));
    struct Case {
        double x, y;
        bool displayAd, filler, article;
    };
    const Case cases[] = {
        {100, 200, true, false, false},
        {300, 200, false, true, false},
        {500, 200, false, false, true},
        // Below the beads.
        {300, 600, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device.IsDisplayAdAt(c.x, c.y), c.displayAd) << c.x << "," << c.y;
        EXPECT_EQ(device.IsFillerAt(c.x, c.y), c.filler) << c.x << "," << c.y;
        EXPECT_EQ(device.IsArticleAt(c.x, c.y), c.article) << c.x << "," << c.y;
    }
    device.AttachPage(nullptr);
}

}  // namespace
