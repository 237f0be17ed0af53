#include "platform/gdi/Pen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"

namespace {

// A memory context holding an 8-bit bitmap with a black and a white palette entry, filled
// with 255 (a value no pen writes), whose window origin is (100, 100).
class GdiPen : public ::testing::Test {
protected:
    void SetUp() override {
        gdi::BitmapInfoHeader header;
        header.width = 32;
        header.height = 12;
        header.bitCount = 8;
        bitmap = gdi::Bitmap::CreateDibSection(header, {{0, 0, 0, 0}, {255, 255, 255, 0}});
        ASSERT_NE(bitmap, nullptr);
        std::fill_n(bitmap->Bits(), bitmap->Stride() * 12, std::uint8_t{255});
        dc = gdi::DeviceContext::CreateCompatibleDC(nullptr);
        dc->SelectBitmap(bitmap.get());
        dc->SetWindowOrgEx(100, 100);
    }

    void Stroke(std::uint32_t style, std::uint32_t width, gdi::ColorRef color,
                std::vector<std::uint32_t> dashes, gdi::PointL from, gdi::PointL to) {
        auto pen =
            gdi::Pen::Create(gdi::kPsGeometric | style, width, {gdi::kBsSolid, color}, dashes);
        ASSERT_NE(pen, nullptr);
        gdi::Pen* previous = dc->SelectPen(pen.get());
        dc->BeginPath();
        dc->MoveToEx(from.x + 100, from.y + 100);
        dc->LineTo(to.x + 100, to.y + 100);
        dc->EndPath();
        EXPECT_TRUE(dc->StrokePath());
        dc->SelectPen(previous);
    }

    // Row y of the bitmap: '#' for index 0, 'o' for 1, '.' for untouched.
    std::string Row(std::int32_t y) const {
        std::string text;
        for (std::int32_t x = 0; x < bitmap->Width(); ++x) {
            const std::uint8_t value = bitmap->Row(y)[x];
            text += value == 0 ? '#' : value == 1 ? 'o' : '.';
        }
        return text;
    }
    std::string Column(std::int32_t x) const {
        std::string text;
        for (std::int32_t y = 0; y < bitmap->Height(); ++y) {
            const std::uint8_t value = bitmap->Row(y)[x];
            text += value == 0 ? '#' : value == 1 ? 'o' : '.';
        }
        return text;
    }

    std::unique_ptr<gdi::Bitmap> bitmap;
    std::unique_ptr<gdi::DeviceContext> dc;
};

constexpr std::uint32_t kFlat = gdi::kPsEndcapFlat | gdi::kPsJoinMiter;

TEST_F(GdiPen, UserStyledDashesOnAHorizontalLine) {
    Stroke(kFlat | gdi::kPsUserStyle, 1, gdi::PaletteRgb(0, 0, 0), {3, 5}, {0, 5}, {20, 5});
    EXPECT_EQ(Row(5), "###.....###.....###.............");
    EXPECT_EQ(Row(4), std::string(32, '.'));
    EXPECT_EQ(Row(6), std::string(32, '.'));
}

TEST_F(GdiPen, UserStyledDashesOnAVerticalLineInTheNearestPaletteEntry) {
    Stroke(kFlat | gdi::kPsUserStyle, 1, gdi::PaletteRgb(250, 240, 255), {2, 1}, {25, 0}, {25, 11});
    EXPECT_EQ(Column(25), "oo.oo.oo.oo.");
    EXPECT_EQ(Column(24), std::string(12, '.'));
}

TEST_F(GdiPen, WidthAndEndCaps) {
    struct Case {
        std::uint32_t cap;
        std::string row;
    };
    // A line of width 3 from (4, 2) to (10, 2) covers rows 1 to 3; caps add half the width.
    const Case cases[] = {
        {gdi::kPsEndcapFlat, std::string(4, '.') + std::string(6, '#') + std::string(22, '.')},
        {gdi::kPsEndcapSquare, std::string(3, '.') + std::string(9, '#') + std::string(20, '.')},
    };
    for (const Case& c : cases) {
        std::fill_n(bitmap->Bits(), bitmap->Stride() * 12, std::uint8_t{255});
        Stroke(c.cap | gdi::kPsJoinMiter, 3, gdi::PaletteRgb(0, 0, 0), {}, {4, 2}, {10, 2});
        for (std::int32_t y = 1; y <= 3; ++y) EXPECT_EQ(Row(y), c.row) << "row " << y;
        EXPECT_EQ(Row(0), std::string(32, '.'));
        EXPECT_EQ(Row(4), std::string(32, '.'));
    }
}

TEST(GdiPenCreate, RefusesPensItCannotDraw) {
    const gdi::LogBrush black{};
    EXPECT_NE(gdi::Pen::Create(gdi::kPsGeometric | gdi::kPsUserStyle, 1, black, {1, 2}), nullptr);
    EXPECT_EQ(gdi::Pen::Create(gdi::kPsUserStyle, 1, black, {1, 2}), nullptr) << "cosmetic";
    EXPECT_EQ(gdi::Pen::Create(gdi::kPsGeometric | gdi::kPsUserStyle, 1, black, {}), nullptr);
    EXPECT_EQ(gdi::Pen::Create(gdi::kPsGeometric | gdi::kPsUserStyle, 1, black, {1, 0}), nullptr);
    EXPECT_EQ(gdi::Pen::Create(gdi::kPsGeometric | gdi::kPsUserStyle, 1, black,
                               std::vector<std::uint32_t>(17, 1)),
              nullptr);
    EXPECT_EQ(gdi::Pen::Create(gdi::kPsGeometric, 1, {1, 0}), nullptr) << "hollow brush";
}

}  // namespace
