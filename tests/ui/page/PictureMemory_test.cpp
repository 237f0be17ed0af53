// The pixel memory of page pictures: a dropped picture's pixels serve the next picture of
// about their size, and pixels that are not kept go back to the system (their mapping is gone).
#include "ui/controls/page/PictureMemory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

using MFC_Controls::PictureMemory;

// Whether all the pages of the pixels are still mapped in this process (a mapping made since
// in part of the range cannot fill it all).
bool Mapped(const unsigned char* pixels, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(pixels) & ~(page - 1);
    const std::size_t length = reinterpret_cast<std::uintptr_t>(pixels) + bytes - first;
    std::vector<unsigned char> resident((length + page - 1) / page);
    return mincore(reinterpret_cast<void*>(first), length, resident.data()) == 0;
}

std::size_t Bytes(cairo_surface_t* picture) {
    return static_cast<std::size_t>(cairo_image_surface_get_stride(picture)) *
           static_cast<std::size_t>(cairo_image_surface_get_height(picture));
}

class PictureMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { PictureMemory::ReleaseSpare(); }
    void TearDown() override { PictureMemory::ReleaseSpare(); }
};

TEST_F(PictureMemoryTest, ADroppedPictureLendsItsPixelsToTheNextOfAboutItsSize) {
    struct Case {
        int width, height;
    };
    // The same size, a little smaller and a little larger than the 800 × 1000 dropped.
    for (const Case next : {Case{800, 1000}, Case{700, 1000}, Case{800, 1300}}) {
        cairo_surface_t* first = PictureMemory::CreatePicture(800, 1000);
        ASSERT_NE(first, nullptr);
        unsigned char* pixels = cairo_image_surface_get_data(first);
        std::memset(pixels, 0x5A, 64);
        cairo_surface_destroy(first);
        EXPECT_EQ(PictureMemory::GetSpareBytes(), 800u * 4 * 1000);
        cairo_surface_t* second = PictureMemory::CreatePicture(next.width, next.height);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(cairo_image_surface_get_data(second)[63], 0x5A)
            << next.width << " x " << next.height << ": the dropped pages, not fresh ones";
        EXPECT_EQ(PictureMemory::GetSpareBytes(), 0u);
        EXPECT_EQ(cairo_image_surface_get_width(second), next.width);
        EXPECT_EQ(cairo_image_surface_get_height(second), next.height);
        cairo_surface_destroy(second);
        PictureMemory::ReleaseSpare();
    }
}

TEST_F(PictureMemoryTest, PixelsThatAreNotKeptGoBackToTheSystem) {
    cairo_surface_t* small = PictureMemory::CreatePicture(200, 200);
    cairo_surface_t* large = PictureMemory::CreatePicture(600, 600);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    const unsigned char* smallPixels = cairo_image_surface_get_data(small);
    const unsigned char* largePixels = cairo_image_surface_get_data(large);
    const std::size_t smallBytes = Bytes(small);
    const std::size_t largeBytes = Bytes(large);
    cairo_surface_destroy(small);
    EXPECT_TRUE(Mapped(smallPixels, smallBytes)) << "kept as the spare";
    cairo_surface_destroy(large);
    EXPECT_FALSE(Mapped(smallPixels, smallBytes)) << "the smaller of two dropped pictures";
    EXPECT_EQ(PictureMemory::GetSpareBytes(), largeBytes);
    // A picture far smaller than the spare gets pixels of its own; the spare goes.
    cairo_surface_t* tiny = PictureMemory::CreatePicture(50, 50);
    ASSERT_NE(tiny, nullptr);
    EXPECT_FALSE(Mapped(largePixels, largeBytes)) << "a spare far from the size asked";
    EXPECT_EQ(PictureMemory::GetSpareBytes(), 0u);
    cairo_surface_destroy(tiny);
    const std::size_t tinyBytes = PictureMemory::GetSpareBytes();
    EXPECT_GT(tinyBytes, 0u);
    PictureMemory::ReleaseSpare();
    EXPECT_EQ(PictureMemory::GetSpareBytes(), 0u);
}

TEST_F(PictureMemoryTest, AnEmptySizeGivesNoPicture) {
    EXPECT_EQ(PictureMemory::CreatePicture(0, 100), nullptr);
    EXPECT_EQ(PictureMemory::CreatePicture(100, -1), nullptr);
}

}  // namespace
