// The octree quantiser: merged colours, the ordered list of reducible nodes, reduction to a
// colour count and where reduction stops.

#include "pdf/content/image/PdfOctree.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

PdfColor Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return PdfColor{{r, g, b, 0, 0}}; }

// The list behind the head is in ascending order of (level, pixel count) and ends with the root.
void ExpectOrderedList(const PdfOctree& tree) {
    const PdfOctreeNode* node = tree.GetFirstReducible();
    ASSERT_NE(node, nullptr);
    while (node->GetNext()) {
        const PdfOctreeNode* next = node->GetNext();
        EXPECT_LE(std::make_tuple(node->GetLevel(), node->GetPixelCount()),
                  std::make_tuple(next->GetLevel(), next->GetPixelCount()));
        node = next;
    }
    EXPECT_EQ(node->GetLevel(), 7);
}

TEST(PdfOctree, OneColourGivesOneEntry) {
    PdfOctree tree;
    for (int i = 0; i < 1000; ++i) tree.AddColor(201, 77, 13);
    tree.ReduceTo(8);
    EXPECT_EQ(tree.GetLeafCount(), 1u);
    ASSERT_EQ(tree.GetPalette().size(), 1u);
    EXPECT_EQ(tree.GetPalette()[0], Rgb(201, 77, 13));
}

TEST(PdfOctree, BitZeroIsNotUsed) {
    PdfOctree tree;
    tree.AddColor(100, 50, 50);
    tree.AddColor(101, 50, 50);
    EXPECT_EQ(tree.GetLeafCount(), 1u);
    ASSERT_EQ(tree.GetPalette().size(), 1u);
    EXPECT_EQ(tree.GetPalette()[0], Rgb(100, 50, 50));
}

TEST(PdfOctree, ReducesToTheColourCountKeepingTheListOrdered) {
    PdfOctree tree;
    for (int i = 0; i < 64; ++i) {
        const int times = 1 + i % 5;
        for (int t = 0; t < times; ++t)
            tree.AddColor(std::uint8_t(i * 4), std::uint8_t(255 - i * 4), std::uint8_t(i * 2));
    }
    EXPECT_EQ(tree.GetLeafCount(), 64u);
    ExpectOrderedList(tree);
    tree.ReduceTo(16);
    EXPECT_LE(tree.GetLeafCount(), 16u);
    EXPECT_EQ(tree.GetPalette().size(), tree.GetLeafCount());
    ExpectOrderedList(tree);
    // Merged entries are averages of the pixels they took, so they stay between the extremes.
    for (const PdfColor& colour : tree.GetPalette()) {
        EXPECT_LE(colour[0], 252);
        EXPECT_GE(colour[1], 3);
    }
}

// Reduction stops when only the root is left in the list, so the palette may keep up to eight
// colours whatever count is asked for.
TEST(PdfOctree, ReductionStopsAtTheRoot) {
    PdfOctree tree;
    for (int r = 0; r < 256; r += 17) {
        for (int g = 0; g < 256; g += 51) {
            for (int b = 0; b < 256; b += 85)
                tree.AddColor(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b));
        }
    }
    tree.ReduceTo(1);
    EXPECT_EQ(tree.GetFirstReducible()->GetLevel(), 7);
    EXPECT_EQ(tree.GetFirstReducible()->GetNext(), nullptr);
    EXPECT_EQ(tree.GetLeafCount(), 8u);
    const auto palette = tree.GetPalette();
    EXPECT_EQ(palette.size(), 8u);
}

}  // namespace
