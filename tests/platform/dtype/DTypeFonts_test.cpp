// Fonts, typefaces and glyph output against FreeType's own rendering, and the engine's ids.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/dtype/IdTable.h"
#include "tests/pdf/devices/TrueTypeBuilder.h"
#include "tests/platform/dtype/DTypeTesting.h"

namespace {

using namespace dtype_testing;

// Gives an empty vector when the file can't be opened, since the iterator of a failed stream
// already equals the end iterator.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// FreeType's own anti-aliased bitmap of a character at a pixel size, unhinted.
struct Reference {
    // Columns from the pen to the bitmap's left edge.
    int left = 0;
    // Rows from the baseline up to the bitmap's top row, positive upward, so the sign is opposite
    // to a y that runs downward.
    int top = 0;
    int width = 0;
    int rows = 0;
    // Rows from top to bottom with no padding, 0 for no ink and 255 for a fully covered pixel.
    std::vector<std::uint8_t> coverage;
};

Reference RenderWithFreeType(const std::string& path, char32_t code, int pixels) {
    FT_Library library;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    EXPECT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
    // A width of 0 tells FreeType to use the height for both directions.
    EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)), 0);
    // Hinting would move the outline to the pixel grid, and an embedded bitmap would replace it;
    // both are turned off so that the plain outline is what gets rendered.
    EXPECT_EQ(FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    EXPECT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    Reference reference{face->glyph->bitmap_left, face->glyph->bitmap_top,
                        static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), {}};
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // The pitch is the signed distance in bytes between rows and can exceed the width. The
        // cast keeps the product signed; an unsigned row would turn a negative pitch into a huge
        // offset.
        const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        reference.coverage.insert(reference.coverage.end(), line, line + bitmap.width);
    }
    // The face owns the glyph slot and its bitmap, so the coverage has to be copied out before
    // this call.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return reference;
}

// Ink of a bitmap at a pixel relative to the pen position (y downward), 0 outside.
int InkAt(int left, int top, int width, int height, const std::uint8_t* ink, bool inverted,
          int x, int y) {
    const int column = x - left;
    const int row = y - top;
    // Answering 0 outside the box lets two bitmaps of different size or position be compared over
    // one common window.
    if (column < 0 || row < 0 || column >= width || row >= height) return 0;
    const int value = ink[row * width + column];
    return inverted ? 255 - value : value;
}

// Draws each character at 40 pixels with the engine and with FreeType, then compares the ink at
// each pixel of a window around a shared pen position, so a glyph box that differs by a blank row
// or column doesn't count as a difference.
TEST(DTypeFonts, GlyphBitmapsMatchFreeTypesOwnRenderingInTheEnginesPolarity) {
    struct Case {
        std::string path;
        int format;
        char32_t code;
    };
    const Case cases[] = {
        {kType1Font, dt::kFormatType1, 'A'},      {kType1Font, dt::kFormatType1, 'g'},
        {kLiberationFont, dt::kFormatTrueType, 'R'}, {kLiberationFont, dt::kFormatTrueType, 'e'},
        {kDejaVuFont, dt::kFormatTrueType, 'Q'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + static_cast<char>(c.code));
        // The skip returns from the whole test, so the cases after a missing font don't run
        // either.
        if (!Installed(c.path)) GTEST_SKIP() << "font not installed: " << c.path;
        Engine engine;
        const dt::DtId font = dt::f_new_fnt(engine.get(), c.format, c.path.c_str(), 1);
        ASSERT_GE(font, 0);
        const dt::DtId typeface = dt::f_new_phy(engine.get(), font, 40, 40, 0, 0, 0, 0);
        ASSERT_GE(typeface, 0);
        ASSERT_EQ(dt::f_set_phy(engine.get(), 0, typeface, 0), 0);
        dt::GlyphRecord glyph{};
        ASSERT_EQ(dt::f_chr_out(engine.get(), c.code, 0, 0, &glyph), 0);
        ASSERT_NE(glyph.bitmap, nullptr);
        const Reference reference = RenderWithFreeType(c.path, c.code, 40);
        EXPECT_NEAR(glyph.x, reference.left, 1);
        // FreeType counts the top upward and the engine counts y downward: a top of 29 should
        // match a y near -29.
        EXPECT_NEAR(glyph.y, -reference.top, 1);
        long difference = 0;
        int worst = 0;
        long ink = 0;
        for (int y = -60; y < 20; ++y) {
            for (int x = -10; x < 60; ++x) {
                // The engine's bitmap holds 255 where there is no ink, so it is read inverted;
                // FreeType's is read as it is.
                const int ours = InkAt(glyph.x, glyph.y, glyph.width, glyph.height,
                                       glyph.bitmap, true, x, y);
                const int theirs = InkAt(reference.left, -reference.top, reference.width,
                                         reference.rows, reference.coverage.data(), false, x, y);
                difference += std::abs(ours - theirs);
                worst = std::max(worst, std::abs(ours - theirs));
                ink += theirs;
            }
        }
        // Asks for more ink than 100 fully covered pixels. An empty reference would otherwise
        // agree with an empty glyph and make the division below a division by zero.
        ASSERT_GT(ink, 255 * 100);
        // The division drops the remainder, so the total must stay below 2 percent of the ink:
        // with ink 100000, a difference of 1999 gives 1 and passes, while 2000 gives 2 and fails.
        EXPECT_LT(difference * 100 / ink, 2) << "total difference " << difference;
        // The total could hide one badly wrong pixel among many good ones, so the largest single
        // difference has a bound of its own.
        EXPECT_LE(worst, 16);
    }
}

TEST(DTypeFonts, GlyphsDrawnOnASurfaceMatchTheGlyphBitmap) {
    if (!Installed(kLiberationFont)) GTEST_SKIP() << "font not installed: " << kLiberationFont;
    Engine engine;
    const dt::DtId font = dt::f_new_fnt(engine.get(), dt::kFormatTrueType, kLiberationFont.c_str(), 1);
    // The unequal values off the diagonal slant the glyph, so swapped or dropped matrix entries
    // would change its shape.
    const dt::DtId typeface = dt::f_new_phy_2x2(engine.get(), font, 30, 4, -6, 28, 0);
    ASSERT_GE(typeface, 0);
    ASSERT_EQ(dt::f_set_phy(engine.get(), 0, typeface, 0), 0);
    dt::GlyphRecord glyph{};
    ASSERT_EQ(dt::f_chr_out(engine.get(), 'K', 0, 0, &glyph), 0);
    ASSERT_NE(glyph.bitmap, nullptr);
    // Copied so that the comparison doesn't depend on what the engine does with its own bitmap
    // during the later calls.
    const std::vector<std::uint8_t> bitmap(glyph.bitmap, glyph.bitmap + glyph.width * glyph.height);

    Surface surface(8, 64, 64, 255);
    ASSERT_EQ(surface.Select(engine.get()), 0);
    // Opaque black on a surface filled with 255 makes each pixel 255 minus its ink, which is the
    // value compared below.
    ASSERT_EQ(dt::f_set_stl(engine.get(), dt::f_new_stl(engine.get(), 0, 0, 0, 0, 0, 0)), 0);
    ASSERT_EQ(dt::f_chr_out_fltx(engine.get(), 'K', 20, 40, 2, 0), 0);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Subtracting the pen position (20, 40) turns surface pixels into glyph pixels. Ink of
            // 200 should leave 55, and a pixel outside the glyph box must still be 255.
            const int expected = 255 - InkAt(glyph.x, glyph.y, glyph.width, glyph.height,
                                             bitmap.data(), true, x - 20, y - 40);
            ASSERT_EQ(surface.At(x, y), expected) << x << "," << y;
        }
    }
}

TEST(DTypeFonts, MemoryFontsAreKeptAndGlyphsWithoutInkHaveNoBitmap) {
    if (!Installed(kDejaVuFont)) GTEST_SKIP() << "font not installed: " << kDejaVuFont;
    // Declared before the engine and therefore destroyed after it, so the font's bytes outlive the
    // engine that was given them.
    const std::vector<std::uint8_t> bytes = ReadFile(kDejaVuFont);
    Engine engine;
    // Starts at 0 so that the 1 expected below can only have been written by the call.
    int keep = 0;
    const dt::DtId font =
        dt::f_new_fnt_mem(engine.get(), dt::kFormatTrueType, bytes.data(), bytes.size(), &keep);
    ASSERT_GE(font, 0);
    EXPECT_EQ(keep, 1);
    EXPECT_EQ(dt::f_inf_fnt_dim(engine.get(), font), 0);
    const dt::DtId typeface = dt::f_new_phy(engine.get(), font, 20, 20, 0, 0, 0, 0);
    ASSERT_EQ(dt::f_set_phy(engine.get(), 0, typeface, 0), 0);
    // The nonzero start values show that the call itself sets the width to 0 for a space.
    dt::GlyphRecord glyph{1, 1, 1, 1, nullptr};
    ASSERT_EQ(dt::f_chr_out(engine.get(), ' ', 0, 0, &glyph), 0);
    EXPECT_EQ(glyph.bitmap, nullptr);
    EXPECT_EQ(glyph.width, 0);
    // Output of this code also counts as a success, with a null bitmap as the only sign that
    // nothing was drawn.
    ASSERT_EQ(dt::f_chr_out(engine.get(), 0xE000F, 0, 0, &glyph), 0);
    EXPECT_EQ(glyph.bitmap, nullptr);
}

// A TrueType program whose glyph names disagree with its Unicode map, and whose glyph 0 has
// ink: each way of reaching a glyph answers the glyph it names.
TEST(DTypeFonts, GlyphsAreReachedByUnicodeValueByNameAndGlyphZeroByIndexOnly) {
    const truetype_testing::Glyph square{500, {{{100, 0}, {100, 400}, {400, 400}, {400, 0}}}};
    truetype_testing::TrueTypeSpec spec;
    // The three outlines are the same, so only the answered index can tell which glyph was found.
    spec.glyphs = {square, square, square};
    // The map and the names are crossed on purpose. U+00F6 is odieresis and maps to glyph 1, which
    // is named adieresis, while the name odieresis belongs to glyph 2. A lookup that went through
    // the other table would give the wrong index.
    spec.maps = {{3, 1, {{0x00F6, 1}, {0x00E4, 2}}}};
    spec.names = {".notdef", "adieresis", "odieresis"};
    const std::string program = truetype_testing::TrueTypeBuilder::Build(spec);
    const std::vector<std::uint8_t> bytes(program.begin(), program.end());
    Engine engine;
    const dt::Handle h = engine.get();
    int keep = 0;
    const dt::DtId font =
        dt::f_new_fnt_mem(h, dt::kFormatTrueType, bytes.data(), bytes.size(), &keep);
    ASSERT_GE(font, 0);
    ASSERT_EQ(dt::f_set_phy(h, 0, dt::f_new_phy(h, font, 20, 20, 0, 0, 0, 0), 0), 0);
    // Codes from this base upward name a glyph directly: base + 1 is glyph 1, whatever the map or
    // the names say.
    const std::int64_t glyph = dt::kGlyphIndexCode;
    EXPECT_EQ(dt::f_chr_uni(h, 0x00F6), glyph + 1);
    EXPECT_EQ(dt::f_chr_nam(h, "odieresis"), glyph + 2);
    // An unmapped value is answered with -1, not with glyph 0, so a caller can tell it from a real
    // glyph.
    EXPECT_EQ(dt::f_chr_uni(h, 'A'), -1);
    EXPECT_EQ(dt::f_chr_uni(h, 0), -1);
    dt::GlyphRecord record{};
    ASSERT_EQ(dt::f_chr_out(h, dt::kGlyphIndexCode, 0, 0, &record), 0);
    EXPECT_NE(record.bitmap, nullptr) << "glyph 0 by its index";
    // Glyph 0 has ink here, so a null bitmap proves that an unmapped code does not fall back to
    // it.
    ASSERT_EQ(dt::f_chr_out(h, 'A', 0, 0, &record), 0);
    EXPECT_EQ(record.bitmap, nullptr) << "a code no map takes anywhere";
    // The font has glyphs 0 to 2, so 3 is the first index past the end.
    ASSERT_EQ(dt::f_chr_out(h, dt::kGlyphIndexCode + 3, 0, 0, &record), 0);
    EXPECT_EQ(record.bitmap, nullptr) << "a glyph index past the last glyph";
    EXPECT_GT(dt::f_chr_adv(h, dt::kGlyphIndexCode), 0);
    // A negative advance tells a code without a glyph apart from a real one.
    EXPECT_LT(dt::f_chr_adv(h, 'A'), 0);
}

// Goes through bad paths, formats, ids and ranges on one engine. The valid font made first
// matters: calls that use it must fail because of their other arguments and not because of the
// font id.
TEST(DTypeFonts, FailuresAnswerMinusOne) {
    if (!Installed(kDejaVuFont) || !Installed(kType1Font)) GTEST_SKIP() << "fonts not installed";
    Engine engine;
    const dt::Handle h = engine.get();
    const std::uint8_t garbage[64] = {1, 2, 3};
    int keep = 0;
    const std::int32_t design[4] = {400, 0, 0, 0};
    const dt::DtId font = dt::f_new_fnt(h, dt::kFormatTrueType, kDejaVuFont.c_str(), 1);
    ASSERT_GE(font, 0);
    // The cast is needed because the record takes a pointer to writable pixels; the one call that
    // gets this record must refuse it.
    const dt::SurfaceRecord record{8, 8, const_cast<std::uint8_t*>(garbage)};
    EXPECT_EQ(dt::f_new_fnt(h, dt::kFormatTrueType, "/nonexistent/font.ttf", 1), -1);
    EXPECT_EQ(dt::f_new_fnt(h, dt::kFormatType1, kDejaVuFont.c_str(), 1), -1);
    EXPECT_EQ(dt::f_new_fnt(h, dt::kFormatTrueType, kType1Font.c_str(), 1), -1);
    EXPECT_EQ(dt::f_new_fnt(h, 7, kDejaVuFont.c_str(), 1), -1);
    EXPECT_EQ(dt::f_new_fnt_mem(h, dt::kFormatTrueType, garbage, sizeof garbage, &keep), -1);
    EXPECT_EQ(dt::f_inf_fnt_dim(h, 999), -1);
    EXPECT_EQ(dt::f_mak_fnt(h, font, design), -1);
    EXPECT_EQ(dt::f_rmv_fnt(h, 999), -1);
    EXPECT_EQ(dt::f_new_phy(h, 999, 10, 10, 0, 0, 0, 0), -1);
    EXPECT_EQ(dt::f_new_phy_2x2(h, font, NAN, 0, 0, 10, 0), -1);
    // A refused id selects nothing, so the output calls at the end still run without a typeface.
    EXPECT_EQ(dt::f_set_phy(h, 0, 999, 0), -1);
    EXPECT_EQ(dt::f_set_mdc(h, 16, 0, &record, 0, 0, 8, 8), -1);
    // Style channels run from 0 to 255; this line and the next step just outside either end.
    EXPECT_EQ(dt::f_new_stl(h, 0, 0, 256, 0, 0, 0), -1);
    EXPECT_EQ(dt::f_new_stl(h, 0, 0, 0, -1, 0, 0), -1);
    EXPECT_EQ(dt::f_set_stl(h, -1), -1);
    EXPECT_EQ(dt::f_set_hnt(h, 1), -1);
    EXPECT_EQ(dt::f_new_dvc(h, 0), -1);
    dt::GlyphRecord glyph{};
    EXPECT_EQ(dt::f_chr_out(h, 'A', 0, 0, &glyph), -1);  // no typeface selected
    EXPECT_EQ(dt::f_chr_out_fltx(h, 'A', 0, 0, 2, 0), -1);
}

// Clears fonts, typefaces and styles while their ids are still in use, then uses each id again.
// Output of a glyph at the end shows that the font data also survived and not just the ids.
TEST(DTypeFonts, ClearsKeepEveryIdStillHeld) {
    if (!Installed(kType1Font)) GTEST_SKIP() << "font not installed: " << kType1Font;
    Engine engine;
    const dt::Handle h = engine.get();
    const dt::DtId font = dt::f_new_fnt(h, dt::kFormatType1, kType1Font.c_str(), 1);
    const dt::DtId typeface = dt::f_new_phy(h, font, 24, 24, 0, 0, 0, 0);
    const dt::DtStyleId style = dt::f_new_stl(h, 0, 0, 0, 1, 2, 3);
    ASSERT_GE(typeface, 0);
    EXPECT_EQ(dt::f_clr_fnt(h), 0);
    EXPECT_EQ(dt::f_clr_phy(h), 0);
    EXPECT_EQ(dt::f_clr_stl(h), 0);
    EXPECT_EQ(dt::f_set_phy(h, 0, typeface, 0), 0);
    EXPECT_EQ(dt::f_set_stl(h, style), 0);
    EXPECT_EQ(dt::f_inf_fnt_dim(h, font), 0);
    dt::GlyphRecord glyph{};
    ASSERT_EQ(dt::f_chr_out(h, 'B', 0, 0, &glyph), 0);
    EXPECT_NE(glyph.bitmap, nullptr);
}

TEST(DTypeFonts, RemovingAFontFreesItsTypefacesSoIdsNeverRunOut) {
    if (!Installed(kType1Font)) GTEST_SKIP() << "font not installed: " << kType1Font;
    const std::vector<std::uint8_t> bytes = ReadFile(kType1Font);
    Engine engine;
    const dt::Handle h = engine.get();
    int keep = 0;
    const dt::DtId first = dt::f_new_fnt_mem(h, dt::kFormatType1, bytes.data(), bytes.size(), &keep);
    const dt::DtId firstTypeface = dt::f_new_phy(h, first, 12, 12, 0, 0, 0, 0);
    ASSERT_EQ(dt::f_set_phy(h, 0, firstTypeface, 0), 0);
    ASSERT_EQ(dt::f_rmv_fnt(h, first), 0);
    // Removing the font took its typeface along, even though that typeface was selected. It can't
    // be selected again, and output fails as if none had been chosen.
    EXPECT_EQ(dt::f_set_phy(h, 0, firstTypeface, 0), -1);
    dt::GlyphRecord glyph{};
    EXPECT_EQ(dt::f_chr_out(h, 'A', 0, 0, &glyph), -1);
    // A font and its typefaces removed give their ids back: every round gets the same ones.
    std::array<dt::DtId, 3> firstIds{};
    for (int round = 0; round < 20; ++round) {
        const dt::DtId font = dt::f_new_fnt_mem(h, dt::kFormatType1, bytes.data(), bytes.size(), &keep);
        const std::array<dt::DtId, 3> ids = {font, dt::f_new_phy(h, font, 12, 12, 0, 0, 0, 0),
                                             dt::f_new_phy_2x2(h, font, 12, 0, 3, 12, 0)};
        // The first round sets the ids that the later rounds must repeat.
        if (round == 0) firstIds = ids;
        ASSERT_EQ(ids, firstIds) << round;
        ASSERT_EQ(dt::f_rmv_fnt(h, font), 0);
    }
    // Equality alone would also hold if a call answered -1 in every round.
    EXPECT_GE(firstIds[0], 0);
    EXPECT_GE(firstIds[1], 0);
}

TEST(DTypeFonts, IdTablesReuseFreedIdsAndRefuseBeyondTheirLimit) {
    // The limit is the highest id and not a count: 2 allows the three ids 0, 1 and 2.
    dt::IdTable<int> table(2);
    EXPECT_EQ(table.Add(10), 0);
    EXPECT_EQ(table.Add(11), 1);
    EXPECT_EQ(table.Add(12), 2);
    EXPECT_EQ(table.Add(13), -1);
    // Id 1 is the only free one after each removal, so it has to come back every time. The last
    // round leaves 99999 stored there.
    for (int round = 0; round < 100000; ++round) {
        ASSERT_TRUE(table.Remove(1));
        ASSERT_EQ(table.Add(round), 1);
    }
    // Takes out ids 0 and 2 and leaves id 1 alone. The next Add gets 0, the lower of the two free
    // ids, and the value at id 1 must be untouched.
    table.RemoveIf([](int value) { return value == 10 || value == 12; });
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.Add(5), 0);
    EXPECT_EQ(*table.Find(1), 99999);
}

TEST(DTypeFonts, StyleIdsAreTheirValuesAndNeverRunOut) {
    Engine engine;
    const dt::Handle h = engine.get();
    const dt::DtStyleId red = dt::f_new_stl(h, 0, 0, 0, 255, 0, 0);
    EXPECT_EQ(dt::f_new_stl(h, 0, 0, 0, 255, 0, 0), red);
    EXPECT_NE(dt::f_new_stl(h, 0, 0, 1, 255, 0, 0), red);
    // Runs through 2^17 different styles, with the low byte as transparency, the next as red and
    // the top bit as green. For example 70000 is 0x11170: transparency 112, red 17, green 1.
    for (int value = 0; value < 1 << 17; ++value) {
        const dt::DtStyleId style = dt::f_new_stl(h, 0, 0, value & 255, (value >> 8) & 255, value >> 16, 7);
        ASSERT_GE(style, 0) << value;
        ASSERT_EQ(dt::f_set_stl(h, style), 0);
    }
    // Four channels of 255 fill four bytes, which gives the largest id these values can form.
    EXPECT_EQ(dt::f_new_stl(h, 0, 0, 255, 255, 255, 255), 0xFFFFFFFF);
}

}  // namespace
