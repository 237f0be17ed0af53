#include "platform/gdi/Bitmap.h"

#include <gtest/gtest.h>

namespace {

TEST(GdiBitmap, RowsFollowTheSignOfTheHeight) {
    for (const std::int32_t height : {3, -3}) {
        gdi::BitmapInfoHeader header;
        header.width = 5;
        header.height = height;
        header.bitCount = 24;
        auto bitmap = gdi::Bitmap::CreateDibSection(header);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Stride(), 16u);
        bitmap->Row(0)[0] = 7;
        const std::size_t stored = height > 0 ? 2 : 0;
        EXPECT_EQ(bitmap->Bits()[stored * 16], 7) << "height " << height;
    }
}

}  // namespace
