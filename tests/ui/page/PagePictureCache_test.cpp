// The page pictures: found by key and area, the least recently used dropped beyond the count
// and the memory bound, and very large pages kept as the part around the view.
#include "ui/controls/page/PagePictureCache.h"

#include <gtest/gtest.h>

namespace {

using MFC_Controls::PagePictureCache;
using MFC_Controls::PictureArea;
using MFC_Controls::PictureKey;

// Exercises the cache with blank surfaces, since only keys, areas and byte sizes matter to it
// here. Keys made by this helper differ just in page and scale. Inserting and finding both make a
// picture the most recently used, and that order decides what goes when the count or the bytes run
// over. The last test needs no cache object: it checks how the area to render is chosen from the
// image size and the view.
PictureKey Key(int page, double scale = 1.0) { return {nullptr, page, false, scale, 0}; }

void Insert(PagePictureCache& cache, const PictureKey& key, int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cache.Insert(key, {0, 0, width, height}, surface);
    // Cairo surfaces are reference counted. This gives up the helper's own reference, so the cache
    // must hold one itself for the picture to live on.
    cairo_surface_destroy(surface);
}

TEST(PagePictureCache, FindsByKeyAndCoveredArea) {
    PagePictureCache cache;
    Insert(cache, Key(1), 100, 200);
    PictureArea covered;
    EXPECT_NE(cache.Find(Key(1), {10, 10, 50, 50}, covered), nullptr);
    // The area reported is that of the whole kept picture, not the part asked for.
    EXPECT_EQ(covered, (PictureArea{0, 0, 100, 200}));
    // The part asked for runs from x 60 to 110, past the picture's width of 100.
    EXPECT_EQ(cache.Find(Key(1), {60, 10, 50, 50}, covered), nullptr) << "not covered";
    EXPECT_EQ(cache.Find(Key(1, 2.0), {0, 0, 10, 10}, covered), nullptr) << "another scale";
    EXPECT_EQ(cache.Find(Key(2), {0, 0, 10, 10}, covered), nullptr);
}

TEST(PagePictureCache, KeepsThreePicturesDroppingTheLeastRecentlyUsed) {
    PagePictureCache cache;
    Insert(cache, Key(1), 10, 10);
    Insert(cache, Key(2), 10, 10);
    Insert(cache, Key(3), 10, 10);
    PictureArea covered;
    // Page 1 is the oldest until this lookup refreshes it, which leaves page 2 as the one to go
    // when page 4 comes.
    ASSERT_NE(cache.Find(Key(1), {0, 0, 1, 1}, covered), nullptr);
    Insert(cache, Key(4), 10, 10);
    EXPECT_EQ(cache.GetCount(), 3u);
    EXPECT_TRUE(cache.Has(Key(1)));
    EXPECT_FALSE(cache.Has(Key(2)));
    Insert(cache, Key(4), 20, 20);
    EXPECT_EQ(cache.GetCount(), 3u) << "a key is replaced, not added";
}

TEST(PagePictureCache, StaysWithinItsMemoryBound) {
    PagePictureCache cache;
    // 60 MB each: two fit the bound, the third pushes the oldest out.
    for (int page = 0; page < 3; ++page) Insert(cache, Key(page), 5000, 3000);
    // Each pixel takes 4 bytes, so 5000 by 3000 is 60,000,000 bytes, and three pictures would need
    // 180,000,000.
    EXPECT_LE(cache.GetBytes(), PagePictureCache::kMaxBytes);
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_TRUE(cache.Has(Key(2)));
}

TEST(PagePictureCache, RoomForAPictureBeingRenderedLeavesTheMostRecentlyUsed) {
    struct Case {
        const char* what;
        int pictures;
        PictureArea size;  // of the kept pictures and of the one to come
        PictureArea next;
        std::size_t kept;
    };
    for (const Case& c : {Case{"a picture past the count", 3, {0, 0, 10, 10}, {0, 0, 10, 10}, 2},
                          Case{"an empty area", 3, {0, 0, 10, 10}, {0, 0, 0, 0}, 2},
                          // 60 MB each: two kept, and a third would pass the bytes.
                          Case{"a picture past the bytes", 2, {0, 0, 5000, 3000}, {0, 0, 5000, 3000}, 1}}) {
        PagePictureCache cache;
        for (int page = 1; page <= c.pictures; ++page) Insert(cache, Key(page), c.size.width, c.size.height);
        PictureArea covered;
        // Page 1 was inserted first and would be dropped first; the lookup makes it the one that
        // has to survive.
        ASSERT_NE(cache.Find(Key(1), {0, 0, 1, 1}, covered), nullptr) << c.what;
        // Room is made before the new picture exists, so kept and coming pictures together stay
        // within the bound. An empty area still claims a place in the count, so three pictures
        // become two.
        cache.MakeRoom(c.next);
        EXPECT_EQ(cache.GetCount(), c.kept) << c.what;
        EXPECT_TRUE(cache.Has(Key(1))) << c.what << ": the most recently used stays";
        EXPECT_LE(cache.GetBytes() + static_cast<std::size_t>(c.next.width) * c.next.height * 4,
                  PagePictureCache::kMaxBytes)
            << c.what;
    }
}

TEST(PagePictureCache, AVeryLargePageIsKeptAroundTheView) {
    const PictureArea whole = PagePictureCache::AreaFor(2000, 2500, {100, 100, 800, 600});
    EXPECT_EQ(whole, (PictureArea{0, 0, 2000, 2500}));
    const PictureArea part = PagePictureCache::AreaFor(20000, 25000, {5000, 6000, 800, 600});
    // Half a view is added on each side: 5000 - 400 = 4600 and 6000 - 300 = 5700, with a size of
    // twice the view.
    EXPECT_EQ(part, (PictureArea{4600, 5700, 1600, 1200}));
    EXPECT_TRUE(part.Contains({5000, 6000, 800, 600}));
    const PictureArea corner = PagePictureCache::AreaFor(20000, 25000, {0, 0, 800, 600});
    // The margin beyond the page's edge is cut off, not moved to the other side: 800 + 400 = 1200
    // and 600 + 300 = 900.
    EXPECT_EQ(corner, (PictureArea{0, 0, 1200, 900}));
}

}  // namespace
