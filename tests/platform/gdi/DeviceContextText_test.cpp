// Text on device contexts: faces by Windows names, heights, alignment and the current
// position, background modes; fills; one-bit bitmaps ANDed in the text colour; lines drawn
// outside paths.
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Pen.h"

namespace {

using gdi::DeviceContext;

struct Canvas {
    Canvas(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
          dc(DeviceContext::CreateForSurface(surface)) {
        dc->FillRect({0, 0, width, height}, gdi::Brush{gdi::Rgb(255, 255, 255)});
    }
    ~Canvas() {
        dc.reset();
        cairo_surface_destroy(surface);
    }
    std::uint32_t Pixel(int x, int y) const {
        cairo_surface_flush(surface);
        const auto* row = cairo_image_surface_get_data(surface) +
                          static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }
    // The first and last rows holding a pixel darker than mid-grey; -1 when none.
    std::pair<int, int> InkRows() const {
        int first = -1, last = -1;
        for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
            for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
                if ((Pixel(x, y) & 0xFF) < 0x80) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
            }
        }
        return {first, last};
    }
    cairo_surface_t* surface;
    std::unique_ptr<DeviceContext> dc;
};

TEST(DeviceContextText, WindowsFaceNamesFindMetricCompatibleFaces) {
    const std::pair<const char*, const char*> cases[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    for (const auto& [name, family] : cases) {
        auto font = gdi::Font::Create(-20, gdi::kFwNormal, false, gdi::kOutTtOnlyPrecis,
                                      gdi::kProofQuality, name);
        ASSERT_TRUE(font) << name;
        EXPECT_EQ(font->FamilyName(), family) << name;
    }
}

TEST(DeviceContextText, NegativeHeightIsTheEmAndPositiveTheCell) {
    Canvas canvas(100, 100);
    auto character = gdi::Font::Create(-20, 0, false, 0, 0, "Arial");
    auto cell = gdi::Font::Create(20, 0, false, 0, 0, "Arial");
    ASSERT_TRUE(character && cell);
    gdi::SizeL size;
    canvas.dc->SelectFont(character.get());
    ASSERT_TRUE(canvas.dc->GetTextExtentPoint32("Hg", &size));
    EXPECT_GE(size.cy, 22);  // ascent and descent of a 20-pixel em
    EXPECT_DOUBLE_EQ(character->EmSize(), 20);
    canvas.dc->SelectFont(cell.get());
    ASSERT_TRUE(canvas.dc->GetTextExtentPoint32("Hg", &size));
    EXPECT_NEAR(size.cy, 20, 1);
    // Courier's advance is fixed: ten characters are ten times one.
    auto mono = gdi::Font::Create(-20, 0, false, 0, 0, "Courier New");
    canvas.dc->SelectFont(mono.get());
    gdi::SizeL one, ten;
    canvas.dc->GetTextExtentPoint32("-", &one);
    canvas.dc->GetTextExtentPoint32("----------", &ten);
    EXPECT_EQ(ten.cx, 10 * one.cx);
}

TEST(DeviceContextText, UpdateCpMovesTheCurrentPositionByTheAlignment) {
    struct Case {
        std::uint32_t align;
        int direction;
    };
    const Case cases[] = {
        {gdi::kTaLeft | gdi::kTaUpdateCp, 1},
        {gdi::kTaRight | gdi::kTaUpdateCp, -1},
        {gdi::kTaCenter | gdi::kTaUpdateCp, 0},
        {gdi::kTaLeft, 0},
    };
    for (const Case& c : cases) {
        Canvas canvas(300, 60);
        auto font = gdi::Font::Create(-20, 0, false, 0, 0, "Arial");
        canvas.dc->SelectFont(font.get());
        gdi::SizeL size;
        canvas.dc->GetTextExtentPoint32("Jones", &size);
        canvas.dc->MoveToEx(150, 40);
        canvas.dc->SetTextAlign(c.align | gdi::kTaBottom);
        ASSERT_TRUE(canvas.dc->TextOut(10, 10, "Jones"));
        gdi::PointL at;
        canvas.dc->GetCurrentPositionEx(&at);
        EXPECT_EQ(at.x, 150 + c.direction * size.cx) << c.align;
        EXPECT_EQ(at.y, 40) << c.align;
    }
}

TEST(DeviceContextText, VerticalAlignmentPlacesTheCell) {
    auto font = gdi::Font::Create(-30, 0, false, 0, 0, "Arial");
    for (const std::uint32_t vertical : {gdi::kTaTop, gdi::kTaBottom, gdi::kTaBaseline}) {
        Canvas canvas(100, 120);
        canvas.dc->SelectFont(font.get());
        canvas.dc->SetBkMode(gdi::kTransparent);
        canvas.dc->SetTextAlign(vertical);
        canvas.dc->TextOut(10, 60, "H");
        const auto [first, last] = canvas.InkRows();
        if (vertical == gdi::kTaTop) {
            EXPECT_GT(first, 60);
        } else if (vertical == gdi::kTaBaseline) {
            EXPECT_EQ(last, 59);
        } else {
            EXPECT_LT(last, 57);  // the descent lies below the baseline
        }
    }
}

TEST(DeviceContextText, OpaqueBackgroundFillsTheCellAndTransparentDoesNot) {
    for (const int mode : {gdi::kOpaque, gdi::kTransparent}) {
        Canvas canvas(200, 60);
        auto font = gdi::Font::Create(-20, 0, false, 0, 0, "Arial");
        canvas.dc->SelectFont(font.get());
        canvas.dc->SetBkColor(gdi::Rgb(255, 0, 0));
        canvas.dc->SetBkMode(mode);
        canvas.dc->SetTextAlign(gdi::kTaTop);
        canvas.dc->TextOut(10, 10, "Smith");
        EXPECT_EQ(canvas.Pixel(10, 10), mode == gdi::kOpaque ? 0xFF0000U : 0xFFFFFFU);
        EXPECT_EQ(canvas.Pixel(9, 10), 0xFFFFFFU);
    }
}

TEST(DeviceContextText, FillRectLeavesTheRightAndBottomEdges) {
    Canvas canvas(20, 20);
    canvas.dc->FillRect({2, 3, 10, 12}, gdi::Brush{gdi::Rgb(0, 0, 255)});
    EXPECT_EQ(canvas.Pixel(2, 3), 0x0000FFU);
    EXPECT_EQ(canvas.Pixel(9, 11), 0x0000FFU);
    EXPECT_EQ(canvas.Pixel(10, 11), 0xFFFFFFU);
    EXPECT_EQ(canvas.Pixel(9, 12), 0xFFFFFFU);
}

TEST(DeviceContextText, OneBitBitmapIsAndedInTheTextColour) {
    Canvas canvas(40, 20);
    canvas.dc->FillRect({0, 0, 40, 20}, gdi::Brush{gdi::Rgb(255, 0, 255)});
    // One row of eight pixels, alternately 0 (ink) and 1, padded to two bytes.
    const std::uint8_t bits[2] = {0x55, 0};
    auto bitmap = gdi::Bitmap::CreateMonochrome(8, 1, bits);
    ASSERT_TRUE(bitmap);
    auto memory = DeviceContext::CreateCompatibleDC(canvas.dc.get());
    memory->SelectBitmap(bitmap.get());
    canvas.dc->SetTextColor(gdi::Rgb(0, 0, 255));
    ASSERT_TRUE(canvas.dc->StretchBlt(4, 4, 16, 2, *memory, 0, 0, 8, 1, gdi::kSrcAnd));
    // Ink: magenta AND blue; the 1 bits take the white background colour and change nothing.
    EXPECT_EQ(canvas.Pixel(4, 4), 0x0000FFU);
    EXPECT_EQ(canvas.Pixel(5, 5), 0x0000FFU);
    EXPECT_EQ(canvas.Pixel(6, 4), 0xFF00FFU);
    EXPECT_EQ(canvas.Pixel(20, 4), 0xFF00FFU);
    EXPECT_EQ(canvas.Pixel(4, 6), 0xFF00FFU);
    EXPECT_FALSE(canvas.dc->StretchBlt(0, 0, 8, 1, *memory, 0, 0, 8, 1, 0x00EE0086));
}

TEST(DeviceContextText, LineOutsideAPathDrawsFromTheCurrentPosition) {
    Canvas canvas(20, 20);
    auto pen =
        gdi::Pen::Create(gdi::kPsGeometric, 1, gdi::LogBrush{gdi::kBsSolid, gdi::Rgb(255, 0, 0)});
    canvas.dc->SelectPen(pen.get());
    ASSERT_TRUE(canvas.dc->MoveToEx(2, 5));
    ASSERT_TRUE(canvas.dc->LineTo(12, 5));
    EXPECT_EQ(canvas.Pixel(7, 5), 0xFF0000U);
    EXPECT_EQ(canvas.Pixel(7, 6), 0xFFFFFFU);
    gdi::PointL at;
    canvas.dc->GetCurrentPositionEx(&at);
    EXPECT_EQ(at, (gdi::PointL{12, 5}));
}

}  // namespace
