#pragma once
// The state behind an engine handle: the FreeType library, the fonts (FreeType faces), the
// typefaces made from them, and the selected surface, clip, typeface and style.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dtype/DType.h"
#include "platform/dtype/IdTable.h"

namespace platform::dtype {

class DTypeEngine {
public:
    DTypeEngine();
    ~DTypeEngine();
    DTypeEngine(const DTypeEngine&) = delete;
    DTypeEngine& operator=(const DTypeEngine&) = delete;

    bool Started() const { return library_ != nullptr; }

    DtId LoadFile(int format, const char* path);
    DtId LoadMemory(int format, const std::uint8_t* buffer, std::size_t length);
    int Dimensions(DtId font);
    DtId MakeInstance(DtId font, const std::int32_t design[4]);
    bool RemoveFont(DtId font);
    bool RemoveTypeface(DtId typeface);

    DtId NewTypeface(DtId font, const std::array<double, 4>& matrix, double thickness);
    bool SelectTypeface(DtId typeface);
    bool SelectSurface(int bitsPerPixel, const SurfaceRecord* record, std::int32_t width,
                       std::int32_t height);
    void SetClip(std::optional<FT_BBox> clip) { clip_ = clip; }
    void SelectStyle(std::uint32_t style) { style_ = style; }

    bool FillShape(const std::uint8_t* shape, double x, double y, bool evenOdd);
    // The glyph-index code of a glyph name in the selected typeface's font, or -1.
    std::int64_t GlyphCodeByName(const char* name);
    // The glyph-index code of a Unicode value in the Unicode map of the selected typeface's
    // font, or -1 when the font has no such map or no glyph there.
    std::int64_t GlyphCodeByUnicode(std::uint32_t unicode);
    // The unscaled advance of the code's glyph in ems, or -1.
    double GlyphAdvance(std::uint32_t code);
    bool RenderGlyph(std::uint32_t code, GlyphRecord& record);
    bool DrawGlyph(std::uint32_t code, double x, double y);

    // What the engine holds, for checks that nothing is left behind.
    std::size_t FontCount() const { return fonts_.Size(); }
    std::size_t TypefaceCount() const { return typefaces_.Size(); }
    bool HasSurface() const { return surface_.pixels != nullptr; }

private:
    // Where a face comes from, so that an instance can be opened as a second face.
    struct Font {
        FT_Face face = nullptr;
        int format = 0;
        std::string path;
        const std::uint8_t* buffer = nullptr;
        std::size_t length = 0;
    };
    struct Typeface {
        DtId font;
        std::array<double, 4> matrix;
        double thickness;
    };

    DtId AddFace(FT_Face face, Font source);
    FT_Face OpenFace(const Font& source) const;
    static bool HasFormat(FT_Face face, int format);
    static void SelectCharmap(FT_Face face);
    // The glyph index of a code: a glyph-index code's own index (glyph 0 included) when the
    // font has that glyph, else the code through the selected map, then a TrueType font's
    // symbol and Macintosh maps; none when no map gives it a glyph other than glyph 0.
    static std::optional<FT_UInt> GlyphIndex(FT_Face face, int format, std::uint32_t code);
    // Fills the glyph outline through the painter, stroked with the typeface's pen when it
    // has a thickness.
    bool RenderOutline(FT_Outline& outline, GlyphRecord& record);
    template <typename Use>
    bool WithGlyphOutline(FT_Outline& outline, double thickness, Use use);
    // Loads the glyph of the code with the selected typeface into the builder, with its
    // pen position at (x, y) in the builder's pixel space; false when it has no outline.
    bool LoadGlyph(std::uint32_t code, double x, double y, class OutlineBuilder& builder);
    FT_BBox SurfaceClip() const;

    FT_Library library_ = nullptr;
    IdTable<Font> fonts_;
    IdTable<Typeface> typefaces_;
    DtId typeface_ = -1;
    int bitsPerPixel_ = 0;
    SurfaceRecord surface_{};
    std::int32_t drawWidth_ = 0;
    std::int32_t drawHeight_ = 0;
    std::optional<FT_BBox> clip_;
    std::uint32_t style_ = 0;
    std::vector<std::uint8_t> glyphBitmap_;
};

}  // namespace platform::dtype
