// The glyph bitmaps kept across renders: a glyph is found only under everything it was made
// from, the cache never holds more than its budget, and scopes nest.
#include "pdf/devices/PdfGlyphCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

PdfGlyphCache::Key SomeKey() {
    return {"7:12:0.0090:0.0000:0.0000:0.0090:0:0.0000", {70.56, 0, 0, 70.56}, 0, 65};
}

PdfGlyphCache::Glyph SomeGlyph(std::size_t bytes) {
    PdfGlyphCache::Glyph glyph{1, -9, 2, static_cast<std::int32_t>(bytes / 2), {}};
    glyph.bitmap.assign(bytes, 0);
    return glyph;
}

TEST(PdfGlyphCache, AGlyphIsFoundOnlyUnderEverythingItWasMadeFrom) {
    PdfGlyphCache cache;
    cache.Add(SomeKey(), SomeGlyph(40));
    const std::shared_ptr<const PdfGlyphCache::Glyph> found = cache.Find(SomeKey());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->x, 1);
    EXPECT_EQ(found->y, -9);
    EXPECT_EQ(found->bitmap.size(), 40u);

    PdfGlyphCache::Key otherFont = SomeKey();
    otherFont.font.replace(0, 1, "8");
    PdfGlyphCache::Key otherMatrix = SomeKey();
    // One bit off: the rounded font key may be the same, the glyph need not be.
    otherMatrix.matrix[0] = std::nextafter(otherMatrix.matrix[0], 100.0);
    PdfGlyphCache::Key otherSkew = SomeKey();
    otherSkew.matrix[2] = 1e-9;
    PdfGlyphCache::Key otherThickness = SomeKey();
    otherThickness.thickness = 25;
    PdfGlyphCache::Key otherCode = SomeKey();
    otherCode.code = 66;
    for (const PdfGlyphCache::Key& key :
         {otherFont, otherMatrix, otherSkew, otherThickness, otherCode}) {
        EXPECT_FALSE(cache.Find(key)) << key.font << " " << key.code;
    }
    EXPECT_EQ(cache.GetCount(), 1u);
}

TEST(PdfGlyphCache, TheCacheNeverHoldsMoreThanItsBudget) {
    PdfGlyphCache cache(4096);
    for (std::uint32_t code = 0; code < 100; ++code) {
        PdfGlyphCache::Key key = SomeKey();
        key.code = code;
        cache.Add(key, SomeGlyph(1000));
        EXPECT_LE(cache.GetBytes(), 4096u) << code;
        // The glyph just kept is there.
        EXPECT_TRUE(cache.Find(key)) << code;
    }
    EXPECT_GT(cache.GetCount(), 0u);
    EXPECT_LT(cache.GetCount(), 5u);
    // A glyph larger than the whole budget is not kept.
    PdfGlyphCache::Key huge = SomeKey();
    huge.code = 1000;
    cache.Add(huge, SomeGlyph(8000));
    EXPECT_FALSE(cache.Find(huge));
}

TEST(PdfGlyphCache, ScopesNestAndGiveBackTheCacheTheyReplaced) {
    EXPECT_EQ(PdfGlyphCache::Current(), nullptr);
    auto outer = std::make_shared<PdfGlyphCache>();
    auto inner = std::make_shared<PdfGlyphCache>();
    {
        const PdfGlyphCache::Scope outerScope(outer);
        EXPECT_EQ(PdfGlyphCache::Current(), outer.get());
        {
            const PdfGlyphCache::Scope innerScope(inner);
            EXPECT_EQ(PdfGlyphCache::Current(), inner.get());
        }
        EXPECT_EQ(PdfGlyphCache::Current(), outer.get());
    }
    EXPECT_EQ(PdfGlyphCache::Current(), nullptr);
}

}  // namespace
