// Rotation by quarter turns and three shears: sizes, pixel placement, the row skew with its
// marker rule, progress and cancelling, and pictures that are empty, short or too large.

#include "pdf/content/image/CRotateByShear.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Picture = CRotateByShear::Picture;

constexpr std::uint32_t kBackground = 0x00FE00;
constexpr std::uint32_t kMarker = 0x0000FF;

// A picture whose pixel (x, y) is (x, y, 7).
Picture Numbered(int width, int height) {
    Picture picture;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.insert(picture.end(), {std::uint8_t(x), std::uint8_t(y), 7});
    }
    return picture;
}

std::uint32_t Pixel(const Picture& picture, int width, int x, int y) {
    CRotateByShear rotator;
    return rotator.GetPixel(picture, width, 0, x, y);
}

std::uint32_t NumberedPixel(int x, int y) {
    return std::uint32_t(x) | std::uint32_t(y) << 8 | 7u << 16;
}

TEST(CRotateByShear, QuarterTurnsAndFullTurns) {
    const Picture picture = Numbered(3, 2);
    CRotateByShear rotator;
    int width = 0;
    int height = 0;
    for (double angle : {0.0, 360.0, -360.0}) {
        auto copy = rotator.Rotate(picture, 3, 2, angle, kBackground, kMarker, width, height);
        ASSERT_TRUE(copy) << angle;
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        EXPECT_EQ(*copy, picture) << angle;
    }
    const struct {
        double angle;
        int width, height;
        int x, y;  // where source pixel (0, 1) lands
    } turns[] = {{90, 2, 3, 1, 2},
                 {-270, 2, 3, 1, 2},
                 {180, 3, 2, 2, 0},
                 {270, 2, 3, 0, 0},
                 {-90, 2, 3, 0, 0}};
    for (const auto& turn : turns) {
        auto turned =
            rotator.Rotate(picture, 3, 2, turn.angle, kBackground, kMarker, width, height);
        ASSERT_TRUE(turned) << turn.angle;
        EXPECT_EQ(width, turn.width) << turn.angle;
        EXPECT_EQ(height, turn.height) << turn.angle;
        EXPECT_EQ(Pixel(*turned, width, turn.x, turn.y), NumberedPixel(0, 1)) << turn.angle;
    }
    // By 90 the first row is the source's last column, top to bottom.
    auto turned = rotator.Rotate(picture, 3, 2, 90, kBackground, kMarker, width, height);
    EXPECT_EQ(Pixel(*turned, width, 0, 0), NumberedPixel(2, 0));
    EXPECT_EQ(Pixel(*turned, width, 1, 0), NumberedPixel(2, 1));
}

TEST(CRotateByShear, ShearedSizes) {
    const struct {
        double angle;
        int width, height;
    } cases[] = {{30, 112, 94}, {-30, 112, 94}, {120, 94, 112}, {10, 108, 67}};
    CRotateByShear rotator;
    const Picture picture(100 * 50 * 3, 90);
    for (const auto& c : cases) {
        int width = 0;
        int height = 0;
        auto rotated =
            rotator.Rotate(picture, 100, 50, c.angle, kBackground, kMarker, width, height);
        ASSERT_TRUE(rotated) << c.angle;
        EXPECT_EQ(width, c.width) << c.angle;
        EXPECT_EQ(height, c.height) << c.angle;
        EXPECT_EQ(rotated->size(), std::size_t(width) * height * 3);
    }
}

// Blending a pixel with a neighbour of the same colour gives that colour, so a picture of one
// colour over a background of the same colour stays one colour at every angle.
TEST(CRotateByShear, UniformPictureStaysUniform) {
    CRotateByShear rotator;
    const std::uint32_t colour = 0x40A0C8;
    Picture picture;
    for (int i = 0; i < 40 * 30; ++i) picture.insert(picture.end(), {0xC8, 0xA0, 0x40});
    for (double angle : {12.5, 44.0, 100.0, 200.0, 300.0, 350.0}) {
        int width = 0;
        int height = 0;
        auto rotated = rotator.Rotate(picture, 40, 30, angle, colour, kMarker, width, height);
        ASSERT_TRUE(rotated);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(Pixel(*rotated, width, x, y), colour) << angle << " " << x << "," << y;
        }
    }
}

TEST(CRotateByShear, RowSkew) {
    CRotateByShear rotator;
    // Weight 0: the row shifted by the offset, background before it; the last pixel is
    // repeated once after it (the weight is below 0.5), then background.
    const Picture row = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    Picture target(7 * 3, 1);
    rotator.SkewRow(row, 3, target, 7, 2, 0, kBackground, kMarker);
    const std::uint32_t shifted[] = {kBackground, kBackground, 0x1E140A,   0x3C3228,
                                     0x5A5046,    0x5A5046,    kBackground};
    for (int x = 0; x < 7; ++x) EXPECT_EQ(Pixel(target, 7, x, 0), shifted[x]) << x;

    // Weight 0.5 over (100, 0, 0) (200, 0, 0): each pixel gives half to the next one; the
    // position after the line gets the background because the weight is not below 0.5.
    const Picture pair = {100, 0, 0, 200, 0, 0};
    Picture blended(4 * 3, 1);
    rotator.SkewRow(pair, 2, blended, 4, 1, 0.5, kBackground, kMarker);
    const std::uint32_t expected[] = {kBackground, 100, 150, kBackground};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(blended, 4, x, 0), expected[x]) << x;
    // Below 0.5 the last pixel is repeated after the line.
    rotator.SkewRow(pair, 2, blended, 4, 0, 0.25, kBackground, kMarker);
    EXPECT_EQ(Pixel(blended, 4, 2, 0), Pixel(blended, 4, 1, 0));

    // A marker pixel and its right neighbour pass unchanged.
    const Picture marked = {100, 0, 0, 255, 0, 0, 200, 0, 0, 40, 0, 0};
    Picture out(4 * 3, 1);
    rotator.SkewRow(marked, 4, out, 4, 0, 0.5, kBackground, kMarker);
    EXPECT_EQ(Pixel(out, 4, 1, 0), kMarker);
    EXPECT_EQ(Pixel(out, 4, 2, 0), 200u);
    EXPECT_EQ(Pixel(out, 4, 3, 0), 40u - 20u + 50u);
}

TEST(CRotateByShear, ProgressAndCancel) {
    std::vector<int> reports;
    CRotateByShear watched([&](int percent) {
        reports.push_back(percent);
        return 1;
    });
    const Picture picture = Numbered(20, 10);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(watched.Rotate(picture, 20, 10, 100, kBackground, kMarker, width, height));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), 5);
    EXPECT_EQ(reports.back(), 99);
    for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_LE(reports[i - 1], reports[i]);

    int calls = 0;
    CRotateByShear cancelled([&](int) { return ++calls < 12 ? 1 : 0; });
    EXPECT_FALSE(cancelled.Rotate(picture, 20, 10, 20, kBackground, kMarker, width, height));
    EXPECT_EQ(calls, 12);
}

// The picture's bytes are checked against its size before anything is read, and no picture
// larger than the cap is allocated.
TEST(CRotateByShear, RefusesEmptyShortAndHugePictures) {
    CRotateByShear rotator;
    int width = 0;
    int height = 0;
    const Picture picture = Numbered(4, 4);
    EXPECT_FALSE(rotator.Rotate(picture, 0, 4, 30, 0, 0, width, height));
    EXPECT_FALSE(rotator.Rotate(picture, 4, -1, 30, 0, 0, width, height));
    EXPECT_FALSE(rotator.Rotate(picture, 4, 5, 30, 0, 0, width, height));
    EXPECT_FALSE(rotator.Rotate(picture, 4, 5, 0, 0, 0, width, height));
    EXPECT_FALSE(rotator.Rotate(picture, 4, 5, 90, 0, 0, width, height));
    EXPECT_FALSE(rotator.Rotate(picture, 65536, 65536, 90, 0, 0, width, height));
    EXPECT_FALSE(rotator.AllocImage(70000, 70000));
    EXPECT_FALSE(rotator.AllocImage(2147483647, 2147483647));
    EXPECT_TRUE(rotator.AllocImage(10, 10));
}

}  // namespace
