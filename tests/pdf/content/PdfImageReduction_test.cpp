// Resampling row by row: each target pixel is the mean of its block of source pixels, per
// channel, whichever order the source's bytes come in, and rows handed with the run outside
// which they are white give the same picture.

#include "pdf/content/image/PdfImageReduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A source byte that differs by row, column and channel, so blocks and channels cannot be mixed
// up without the means changing.
std::uint8_t Sample(int x, int y, int channel) {
    return static_cast<std::uint8_t>((x * 37 + y * 11 + channel * 80 + x * y) % 256);
}

struct Shrink {
    int factor;
    int width;
    int height;
    PdfImageReduction::Order order;
};

class PdfImageReductionBlocks : public ::testing::TestWithParam<Shrink> {};

TEST_P(PdfImageReductionBlocks, EachTargetPixelIsTheMeanOfItsSourceBlock) {
    const Shrink shrink = GetParam();
    const int sourceWidth = shrink.width * shrink.factor;
    const int sourceHeight = shrink.height * shrink.factor;
    PdfImageReduction reduction(sourceWidth, sourceHeight, shrink.width, shrink.height, false,
                                shrink.order);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(sourceWidth) * 3);
    for (int y = 0; y < sourceHeight; ++y) {
        for (int x = 0; x < sourceWidth; ++x) {
            for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(x * 3 + c)] = Sample(x, y, c);
        }
        reduction.AddRow(row.data());
    }
    const std::vector<std::uint8_t> picture = reduction.Take();
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(shrink.width * shrink.height * 3));
    const bool bgr = shrink.order == PdfImageReduction::Order::kBGR;
    for (int ty = 0; ty < shrink.height; ++ty) {
        for (int tx = 0; tx < shrink.width; ++tx) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int y = ty * shrink.factor; y < (ty + 1) * shrink.factor; ++y) {
                    for (int x = tx * shrink.factor; x < (tx + 1) * shrink.factor; ++x)
                        sum += Sample(x, y, bgr ? 2 - c : c);
                }
                EXPECT_EQ(picture[static_cast<std::size_t>((ty * shrink.width + tx) * 3 + c)],
                          sum / (shrink.factor * shrink.factor))
                    << "pixel " << tx << "," << ty << " channel " << c;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PdfImageReductionBlocks,
    ::testing::Values(Shrink{4, 12, 9, PdfImageReduction::Order::kBGR},
                      Shrink{4, 5, 3, PdfImageReduction::Order::kRGB},
                      Shrink{3, 7, 4, PdfImageReduction::Order::kBGR},
                      Shrink{1, 6, 2, PdfImageReduction::Order::kRGB},
                      // The largest blocks whose sums stay below 2^16, and the smallest past.
                      Shrink{16, 3, 2, PdfImageReduction::Order::kBGR},
                      Shrink{17, 3, 2, PdfImageReduction::Order::kRGB},
                      // Blocks taller than the rows gathered between two folds.
                      Shrink{300, 2, 1, PdfImageReduction::Order::kBGR}));

// A row handed with the run outside which it is white gives the picture of the whole row: the
// bytes outside the run are never read (here they are dark, and the picture is still that of
// white there), at whole and uneven factors, with runs empty, partial and whole.
TEST(PdfImageReductionRuns, BytesOutsideTheRunCountAsWhite) {
    const struct {
        int sourceWidth, sourceHeight, width, height;
    } sizes[] = {{48, 36, 12, 9}, {53, 41, 12, 9}, {20, 600, 3, 2}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.sourceWidth << " x " << size.sourceHeight);
        PdfImageReduction whole(size.sourceWidth, size.sourceHeight, size.width, size.height,
                                false, PdfImageReduction::Order::kBGR);
        PdfImageReduction runs(size.sourceWidth, size.sourceHeight, size.width, size.height,
                               false, PdfImageReduction::Order::kBGR);
        const auto bytes = static_cast<std::size_t>(size.sourceWidth) * 3;
        std::vector<std::uint8_t> white(bytes);
        std::vector<std::uint8_t> dark(bytes);
        for (int y = 0; y < size.sourceHeight; ++y) {
            // Runs that start and end anywhere, some rows without one, some with the whole row.
            const int begin = (y * 7) % size.sourceWidth;
            const int end = y % 5 == 0 ? begin : y % 7 == 0 ? size.sourceWidth
                                                            : std::min(size.sourceWidth, begin + 1 + (y * 13) % 17);
            for (int x = 0; x < size.sourceWidth; ++x) {
                const bool inRun = x >= begin && x < end;
                for (int c = 0; c < 3; ++c) {
                    const auto at = static_cast<std::size_t>(x * 3 + c);
                    white[at] = inRun ? Sample(x, y, c) : 255;
                    dark[at] = inRun ? Sample(x, y, c) : 7;
                }
            }
            whole.AddRow(white.data());
            runs.AddRow(dark.data(), begin, end);
        }
        EXPECT_EQ(runs.Take(), whole.Take());
    }
}

}  // namespace
