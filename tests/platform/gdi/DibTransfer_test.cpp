#include "platform/gdi/DibTransfer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/Window.h"

namespace {

// A 2 x 3 24-bit bitmap whose image rows (top first) are red, green and blue, stored bottom-up
// for a positive height and top-down for a negative one.
struct Stripes {
    explicit Stripes(bool bottomUp) {
        header.width = 2;
        header.height = bottomUp ? 3 : -3;
        const std::uint8_t colours[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
        bits.assign(8 * 3, 0);
        for (int imageRow = 0; imageRow < 3; ++imageRow) {
            const int stored = bottomUp ? 2 - imageRow : imageRow;
            for (int x = 0; x < 2; ++x)
                for (int c = 0; c < 3; ++c) bits[stored * 8 + x * 3 + c] = colours[imageRow][c];
        }
    }
    gdi::BitmapInfoHeader header;
    std::vector<std::uint8_t> bits;
};

std::uint32_t Rgb(const gdi::RgbQuad& q) {
    return std::uint32_t{q.red} << 16 | std::uint32_t{q.green} << 8 | q.blue;
}

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

TEST(GdiDibTransfer, StretchDIBitsCountsSourceRowsFromTheStoredBottom) {
    struct Case {
        bool bottomUp;
        std::int32_t ySrc;
        std::uint32_t expected;
    };
    // One source row, scaled to a 4 x 4 square at (10, 10).
    const Case cases[] = {
        {true, 0, kBlue},  {true, 2, kRed},   {false, 0, kRed},
        {false, 2, kBlue}, {true, 1, kGreen}, {false, 1, kGreen},
    };
    for (const Case& c : cases) {
        gdi::Window window(20, 20);
        gdi::WindowDC dc(window);
        const Stripes dib(c.bottomUp);
        EXPECT_EQ(gdi::StretchDIBits(*dc.Get(), 10, 10, 4, 4, 0, c.ySrc, 2, 1, dib.bits.data(),
                                     dib.header, gdi::kDibRgbColors, gdi::kSrcCopy),
                  1);
        for (const auto& [x, y] : {std::pair{10, 10}, {13, 13}})
            EXPECT_EQ(Rgb(window.GetPixel(x, y)), c.expected) << c.bottomUp << " row " << c.ySrc;
        EXPECT_EQ(Rgb(window.GetPixel(14, 14)), kWhite);
        EXPECT_EQ(Rgb(window.GetPixel(9, 9)), kWhite);
    }
}

TEST(GdiDibTransfer, DrawDibCountsSourceRowsFromTheTopAndScales) {
    for (const bool bottomUp : {true, false}) {
        gdi::Window window(20, 20);
        gdi::WindowDC dc(window);
        const Stripes dib(bottomUp);
        gdi::DrawDib drawDib;
        // Rows 1 and 2 (green, blue) doubled at (4, 6).
        ASSERT_TRUE(drawDib.Draw(*dc.Get(), 4, 6, 4, 4, dib.header, dib.bits.data(), 0, 1, 2, 2));
        EXPECT_EQ(Rgb(window.GetPixel(4, 6)), kGreen);
        EXPECT_EQ(Rgb(window.GetPixel(7, 7)), kGreen);
        EXPECT_EQ(Rgb(window.GetPixel(4, 8)), kBlue);
        EXPECT_EQ(Rgb(window.GetPixel(7, 9)), kBlue);
        EXPECT_EQ(Rgb(window.GetPixel(4, 10)), kWhite);
        EXPECT_EQ(Rgb(window.GetPixel(8, 6)), kWhite);
        EXPECT_EQ(drawDib.GetDrawCount(), 1);
    }
}

TEST(GdiDibTransfer, RefusesWhatItCannotCopy) {
    gdi::Window window(20, 20);
    gdi::WindowDC dc(window);
    Stripes dib(true);
    const auto copy = [&](const gdi::BitmapInfoHeader& header, std::int32_t ySrc,
                          std::uint32_t rop) {
        return gdi::StretchDIBits(*dc.Get(), 0, 0, 4, 4, 0, ySrc, 2, 2, dib.bits.data(), header,
                                  gdi::kDibRgbColors, rop);
    };
    EXPECT_EQ(copy(dib.header, 0, gdi::kSrcCopy), 2);
    EXPECT_EQ(copy(dib.header, 2, gdi::kSrcCopy), 0) << "rows beyond the bitmap";
    EXPECT_EQ(copy(dib.header, 0, 0x00660046), 0) << "raster operation";
    gdi::BitmapInfoHeader eight = dib.header;
    eight.bitCount = 8;
    EXPECT_EQ(copy(eight, 0, gdi::kSrcCopy), 0);
    gdi::BitmapInfoHeader small = dib.header;
    small.sizeImage = 8;
    EXPECT_EQ(copy(small, 0, gdi::kSrcCopy), 0) << "image size below the rows";
}

TEST(GdiDibTransfer, TheClipPathLimitsCopies) {
    gdi::Window window(20, 20);
    gdi::WindowDC held(window);
    gdi::DeviceContext& dc = *held.Get();
    dc.BeginPath();
    dc.MoveToEx(2, 2);
    dc.LineTo(2, 5);
    dc.LineTo(5, 5);
    dc.LineTo(5, 2);
    dc.CloseFigure();
    dc.EndPath();
    ASSERT_TRUE(dc.SelectClipPath(gdi::kRgnCopy));
    const Stripes dib(false);
    gdi::StretchDIBits(dc, 0, 0, 10, 10, 0, 0, 2, 1, dib.bits.data(), dib.header,
                       gdi::kDibRgbColors, gdi::kSrcCopy);
    EXPECT_EQ(Rgb(window.GetPixel(2, 2)), kRed);
    EXPECT_EQ(Rgb(window.GetPixel(4, 4)), kRed);
    EXPECT_EQ(Rgb(window.GetPixel(5, 4)), kWhite);
    EXPECT_EQ(Rgb(window.GetPixel(1, 2)), kWhite);
    EXPECT_EQ(Rgb(window.GetPixel(3, 5)), kWhite);
}

TEST(GdiDibTransfer, MemoryContextsTakeCopiesIntoTheirBitmap) {
    gdi::BitmapInfoHeader header;
    header.width = 6;
    header.height = 6;
    auto bitmap = gdi::Bitmap::CreateDibSection(header);
    ASSERT_NE(bitmap, nullptr);
    auto dc = gdi::DeviceContext::CreateCompatibleDC(nullptr);
    dc->SelectBitmap(bitmap.get());
    dc->SetWindowOrgEx(100, 100);
    const Stripes dib(true);
    EXPECT_EQ(gdi::StretchDIBits(*dc, 102, 103, 2, 1, 0, 0, 2, 1, dib.bits.data(), dib.header,
                                 gdi::kDibRgbColors, gdi::kSrcCopy),
              1);
    // Blue, the bitmap's bottom image row, lands on image row 3 at columns 2 and 3.
    const std::uint8_t* row = bitmap->Row(3);
    EXPECT_EQ(row[6], 255);
    EXPECT_EQ(row[7], 0);
    EXPECT_EQ(row[9], 255);
    EXPECT_EQ(row[12], 0) << "column 4 untouched";
    EXPECT_EQ(bitmap->Row(2)[6], 0);
}

}  // namespace
