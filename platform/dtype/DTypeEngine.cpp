/*
 * Keeps FreeType faces and typefaces in two id tables and paints glyphs and shapes with them. A
 * glyph call goes from the selected typeface to its font, finds the glyph index, loads the outline
 * at one fixed size, maps it by the typeface's matrix, strokes it if a thickness is set, and hands
 * it to SurfacePainter. Shapes skip the font steps and go from OutlineBuilder to the painter. A
 * typeface in the table always refers to a font still in its own table: NewTypeface checks the
 * font and RemoveFont drops the typefaces with it, so the glyph methods use the font lookup
 * without a null test.
 */
#include "platform/dtype/DTypeEngine.h"

#include FT_MULTIPLE_MASTERS_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/dtype/OutlineBuilder.h"
#include "platform/dtype/SurfacePainter.h"

namespace platform::dtype {

namespace {

// Ids are 16-bit positive values.
constexpr DtId kMaxId = 0x7FFF;
// Outlines are read at this size and mapped to the typeface's matrix in doubles, so that one
// face serves every typeface without losing precision.
constexpr double kReadPpem = 1024;

}  // namespace

DTypeEngine::DTypeEngine() : fonts_(kMaxId), typefaces_(kMaxId) {
    // A null library marks an engine that failed to start; the destructor tests for it.
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

DTypeEngine::~DTypeEngine() {
    // Faces go before the library: FT_Done_FreeType destroys the faces still open, and closing one
    // after that would touch freed memory.
    fonts_.RemoveIf([](Font& font) {
        FT_Done_Face(font.face);
        return true;
    });
    if (library_) FT_Done_FreeType(library_);
}

DtId DTypeEngine::LoadFile(int format, const char* path) {
    if (!path) return kFailure;
    Font source;
    source.format = format;
    source.path = path;
    // Opening is a statement of its own because, inside the AddFace call, the move of source could
    // be evaluated before OpenFace had read the path.
    FT_Face face = OpenFace(source);
    return AddFace(face, std::move(source));
}

DtId DTypeEngine::LoadMemory(int format, const std::uint8_t* buffer, std::size_t length) {
    if (!buffer || length == 0) return kFailure;
    Font source;
    source.format = format;
    // Only the pointer is kept. FreeType reads from the buffer for as long as the face is open,
    // and MakeInstance opens it again.
    source.buffer = buffer;
    source.length = length;
    FT_Face face = OpenFace(source);
    return AddFace(face, std::move(source));
}

// Answers a face ready for use, sized and with its character map chosen, or null. A face that
// opens but fails a later check is closed here, so callers have nothing to clean up.
FT_Face DTypeEngine::OpenFace(const Font& source) const {
    FT_Face face = nullptr;
    const FT_Error error =
        source.buffer ? FT_New_Memory_Face(library_, source.buffer,
                                           static_cast<FT_Long>(source.length), 0, &face)
                      : FT_New_Face(library_, source.path.c_str(), 0, &face);
    if (error != 0) return nullptr;
    // At 72 dpi a point is a pixel, so 1024 * 64 in 26.6 units gives 1024 pixels per em; the zero
    // width means the same as the height. LoadGlyph divides by the same constant, so the two must
    // change together.
    if (!HasFormat(face, source.format) || !FT_IS_SCALABLE(face) ||
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(kReadPpem * 64), 72, 72) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    SelectCharmap(face);
    return face;
}

// Takes over the face: it ends up in the table, or is closed when no id can be given.
DtId DTypeEngine::AddFace(FT_Face face, Font source) {
    if (!face) return kFailure;
    source.face = face;
    const DtId id = fonts_.Add(std::move(source));
    if (id == kFailure) FT_Done_Face(face);
    return id;
}

bool DTypeEngine::HasFormat(FT_Face face, int format) {
    const char* name = FT_Get_Font_Format(face);
    if (!name) return false;
    // The names must match exactly. FreeType reports "CFF" for OpenType fonts with PostScript
    // outlines, so those are refused under either format.
    if (format == kFormatType1) return std::strcmp(name, "Type 1") == 0;
    if (format == kFormatTrueType) return std::strcmp(name, "TrueType") == 0;
    return false;
}

// Type 1 codes are those of the font's own encoding; FreeType would otherwise pick its
// Unicode map made from the glyph names.
void DTypeEngine::SelectCharmap(FT_Face face) {
    // The first map found wins, the font's custom encoding before the standard ones. A font with
    // none of the four keeps the map FreeType chose on opening.
    for (const FT_Encoding encoding : {FT_ENCODING_ADOBE_CUSTOM, FT_ENCODING_ADOBE_STANDARD,
                                       FT_ENCODING_ADOBE_EXPERT, FT_ENCODING_ADOBE_LATIN_1}) {
        if (FT_Select_Charmap(face, encoding) == 0) return;
    }
}

int DTypeEngine::Dimensions(DtId font) {
    const Font* entry = fonts_.Find(font);
    if (!entry) return kFailure;
    return FT_HAS_MULTIPLE_MASTERS(entry->face) ? kMultipleMaster : 0;
}

// Design coordinates are state of the face, so the instance gets a second face opened from the
// same path or buffer, and the original keeps its own design. The instance has its own id and
// outlives the removal of the original font.
DtId DTypeEngine::MakeInstance(DtId font, const std::int32_t design[4]) {
    const Font* entry = fonts_.Find(font);
    FT_Multi_Master master;
    if (!entry || !design || FT_Get_Multi_Master(entry->face, &master) != 0) return kFailure;
    // The copy still carries the original's face pointer; AddFace replaces it with the new one.
    Font source = *entry;
    FT_Face face = OpenFace(source);
    if (!face) return kFailure;
    FT_Long coords[4] = {};
    const FT_UInt axes = std::min<FT_UInt>(master.num_axis, 4);
    std::copy(design, design + axes, coords);
    if (FT_Set_MM_Design_Coordinates(face, axes, coords) != 0) {
        FT_Done_Face(face);
        return kFailure;
    }
    return AddFace(face, std::move(source));
}

bool DTypeEngine::RemoveFont(DtId font) {
    Font* entry = fonts_.Find(font);
    if (!entry) return false;
    FT_Done_Face(entry->face);
    fonts_.Remove(font);
    typefaces_.RemoveIf([font](const Typeface& typeface) { return typeface.font == font; });
    // If the selected typeface went with the font, the selection is cleared. Otherwise a new
    // typeface given the same id would become selected without a call to SelectTypeface.
    if (!typefaces_.Find(typeface_)) typeface_ = kFailure;
    return true;
}

bool DTypeEngine::RemoveTypeface(DtId typeface) {
    if (!typefaces_.Remove(typeface)) return false;
    if (typeface_ == typeface) typeface_ = kFailure;
    return true;
}

DtId DTypeEngine::NewTypeface(DtId font, const std::array<double, 4>& matrix, double thickness) {
    if (!fonts_.Find(font)) return kFailure;
    // Infinite and NaN values are stopped here, before they can reach the coordinate arithmetic.
    // Zero and negative values pass, and a thickness of zero or less means filled glyphs.
    const bool finite = std::all_of(matrix.begin(), matrix.end(),
                                    [](double v) { return std::isfinite(v); });
    if (!finite || !std::isfinite(thickness)) return kFailure;
    return typefaces_.Add(Typeface{font, matrix, thickness});
}

bool DTypeEngine::SelectTypeface(DtId typeface) {
    if (!typefaces_.Find(typeface)) return false;
    typeface_ = typeface;
    return true;
}

bool DTypeEngine::SelectSurface(int bitsPerPixel, const SurfaceRecord* record,
                                std::int32_t width, std::int32_t height) {
    // A null or all-zero record deselects, whatever the bit depth.
    if (!record || (record->width == 0 && record->height == 0 && !record->pixels)) {
        bitsPerPixel_ = 0;
        surface_ = SurfaceRecord{};
        return true;
    }
    // A refused record leaves the earlier surface selected, as nothing has been assigned yet.
    if ((bitsPerPixel != 24 && bitsPerPixel != 8) || !record->pixels || record->width <= 0 ||
        record->height <= 0) {
        return false;
    }
    bitsPerPixel_ = bitsPerPixel;
    // The record is copied but its pixels are not, so the pixel memory must outlive all drawing to
    // it.
    surface_ = *record;
    // The drawable part cannot exceed the buffer: a width of 120 on a 100-pixel record becomes
    // 100, and a negative one becomes 0.
    drawWidth_ = std::clamp(width, 0, record->width);
    drawHeight_ = std::clamp(height, 0, record->height);
    return true;
}

// The part of the surface that may be drawn, in the outline's y-upward rows.
FT_BBox DTypeEngine::SurfaceClip() const {
    // The drawable rows are the top ones. With height 100 and a drawable height of 60 they are 40
    // to 100 counted upward; a clip from y 10 to 30 counted downward becomes 70 to 90. Where the
    // two do not overlap, a minimum can end up above its maximum.
    FT_BBox box{0, surface_.height - drawHeight_, drawWidth_, surface_.height};
    if (clip_) {
        box.xMin = std::max(box.xMin, clip_->xMin);
        box.xMax = std::min(box.xMax, clip_->xMax);
        box.yMin = std::max(box.yMin, static_cast<FT_Pos>(surface_.height) - clip_->yMax);
        box.yMax = std::min(box.yMax, static_cast<FT_Pos>(surface_.height) - clip_->yMin);
    }
    return box;
}

bool DTypeEngine::FillShape(const std::uint8_t* shape, double x, double y, bool evenOdd) {
    if (!shape || !surface_.pixels) return false;
    OutlineBuilder builder;
    if (!builder.ReadShape(shape, x, y, surface_.height)) return false;
    FT_BBox clip = SurfaceClip();
    const FT_BBox box = builder.ShapeBox();
    // Intersects with the shape's own box, which can only narrow the area.
    clip.xMin = std::max(clip.xMin, box.xMin);
    clip.yMin = std::max(clip.yMin, box.yMin);
    clip.xMax = std::min(clip.xMax, box.xMax);
    clip.yMax = std::min(clip.yMax, box.yMax);
    FT_Outline outline = builder.Outline(evenOdd);
    return SurfacePainter(bitsPerPixel_, surface_, clip, style_).Fill(library_, outline);
}

// Turns a code into a glyph index, or nothing when no glyph answers to it. A code such as
// 0x80000005 is index 5 directly and needs only the range check; lower codes go through the face's
// current map first, then for TrueType through the symbol and Macintosh maps in the order the font
// lists them.
std::optional<FT_UInt> DTypeEngine::GlyphIndex(FT_Face face, int format, std::uint32_t code) {
    if (code >= kGlyphIndexCode) {
        const std::uint32_t index = code - kGlyphIndexCode;
        if (index >= static_cast<std::uint32_t>(face->num_glyphs)) return std::nullopt;
        return index;
    }
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index != 0) return index;
    if (format != kFormatTrueType) return std::nullopt;
    // The current map belongs to the face, which all its typefaces share. It is put back after the
    // search, or later lookups would start from whichever map was tried last.
    const FT_CharMap selected = face->charmap;
    for (FT_Int i = 0; i < face->num_charmaps && index == 0; ++i) {
        const FT_CharMap map = face->charmaps[i];
        const bool symbol = map->platform_id == TT_PLATFORM_MICROSOFT &&
                            map->encoding_id == TT_MS_ID_SYMBOL_CS;
        const bool mac = map->platform_id == TT_PLATFORM_MACINTOSH &&
                         map->encoding_id == TT_MAC_ID_ROMAN;
        if ((!symbol && !mac) || FT_Set_Charmap(face, map) != 0) continue;
        index = FT_Get_Char_Index(face, code);
        // Symbol fonts often place their characters at 0xF000 and up, so code 0x41 is tried as
        // 0x41 and then as 0xF041.
        if (index == 0 && symbol && code < 0x100) index = FT_Get_Char_Index(face, 0xF000 | code);
    }
    if (selected) FT_Set_Charmap(face, selected);
    if (index == 0) return std::nullopt;
    return index;
}

std::int64_t DTypeEngine::GlyphCodeByName(const char* name) {
    const Typeface* typeface = typefaces_.Find(typeface_);
    if (!typeface || !name || !*name) return kFailure;
    const FT_Face face = fonts_.Find(typeface->font)->face;
    if (!FT_HAS_GLYPH_NAMES(face)) return kFailure;
    const FT_UInt index = FT_Get_Name_Index(face, name);
    // FreeType answers 0 for an unknown name, so the name of glyph 0 itself also ends here as -1.
    if (index == 0) return kFailure;
    // Widened to 64 bits so that the code stays positive: index 36 gives 2147483684.
    return std::int64_t{kGlyphIndexCode} + index;
}

std::int64_t DTypeEngine::GlyphCodeByUnicode(std::uint32_t unicode) {
    const Typeface* typeface = typefaces_.Find(typeface_);
    if (!typeface || unicode == 0) return kFailure;
    const FT_Face face = fonts_.Find(typeface->font)->face;
    const FT_CharMap selected = face->charmap;
    FT_UInt index = 0;
    // Switches the shared face to its Unicode map for one lookup. Without such a map the index
    // stays 0 and the call fails; the earlier map is restored either way.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) index = FT_Get_Char_Index(face, unicode);
    if (selected) FT_Set_Charmap(face, selected);
    if (index == 0) return kFailure;
    return std::int64_t{kGlyphIndexCode} + index;
}

double DTypeEngine::GlyphAdvance(std::uint32_t code) {
    const Typeface* typeface = typefaces_.Find(typeface_);
    if (!typeface) return kFailure;
    const Font& font = *fonts_.Find(typeface->font);
    const std::optional<FT_UInt> index = GlyphIndex(font.face, font.format, code);
    // Unscaled loading gives the advance in font units, so 1024 in a font of 2048 units per em is
    // 0.5. The test for zero units protects that division.
    if (!index || font.face->units_per_EM == 0 ||
        FT_Load_Glyph(font.face, *index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) {
        return kFailure;
    }
    return static_cast<double>(font.face->glyph->metrics.horiAdvance) / font.face->units_per_EM;
}

// Answers false when there is nothing to draw as well as on a load error; RenderGlyph and
// DrawGlyph treat both as an empty glyph.
bool DTypeEngine::LoadGlyph(std::uint32_t code, double x, double y, OutlineBuilder& builder) {
    const Typeface* typeface = typefaces_.Find(typeface_);
    if (!typeface) return false;
    const Font& font = *fonts_.Find(typeface->font);
    const std::optional<FT_UInt> index = GlyphIndex(font.face, font.format, code);
    if (!index || FT_Load_Glyph(font.face, *index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        font.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    double matrix[4];
    // Brings the reading size down to one em: a 12-pixel size becomes 12 / 1024, which takes 512,
    // half an em, to 6 pixels.
    for (int k = 0; k < 4; ++k) matrix[k] = typeface->matrix[k] / kReadPpem;
    return builder.ReadGlyph(font.face->glyph->outline, matrix, x, y);
}

// Hands use either the outline as it is or a stroked copy. The copy is freed on return, so use
// must not keep a reference to it.
template <typename Use>
bool DTypeEngine::WithGlyphOutline(FT_Outline& outline, double thickness, Use use) {
    if (!(thickness > 0)) return use(outline);
    // The pen's radius in 26.6 units: half of thickness hundredths of a pixel.
    const auto radius = static_cast<FT_Fixed>(std::lround(std::min(thickness, 1e6) * 0.32));
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library_, &stroker) != 0) return false;
    const std::unique_ptr<FT_StrokerRec_, void (*)(FT_Stroker)> strokerOwner(stroker,
                                                                           FT_Stroker_Done);
    // A thickness of 1 rounds to radius 0 and is raised to 1/64 pixel, so a positive thickness
    // never gives an empty pen.
    FT_Stroker_Set(stroker, std::max<FT_Fixed>(radius, 1), FT_STROKER_LINECAP_BUTT,
                   FT_STROKER_LINEJOIN_MITER_VARIABLE, FT_Fixed{10} << 16);
    FT_UInt points = 0;
    FT_UInt contours = 0;
    if (FT_Stroker_ParseOutline(stroker, &outline, 0) != 0 ||
        FT_Stroker_GetCounts(stroker, &points, &contours) != 0 ||
        points > FT_OUTLINE_POINTS_MAX || contours > FT_OUTLINE_CONTOURS_MAX) {
        return false;
    }
    FT_Outline stroked{};
    if (FT_Outline_New(library_, points, static_cast<FT_Int>(contours), &stroked) != 0) return false;
    // FT_Outline_New sets the counts to the full size, and the export appends after them; left as
    // they are, it would write past the arrays.
    stroked.n_points = 0;
    stroked.n_contours = 0;
    FT_Stroker_Export(stroker, &stroked);
    const bool done = use(stroked);
    FT_Outline_Done(library_, &stroked);
    return done;
}

bool DTypeEngine::RenderGlyph(std::uint32_t code, GlyphRecord& record) {
    // Cleared first, so failures and empty glyphs alike leave a null bitmap.
    record = GlyphRecord{};
    OutlineBuilder builder;
    const Typeface* typeface = typefaces_.Find(typeface_);
    if (!typeface) return false;
    if (!LoadGlyph(code, 0, 0, builder)) return true;
    FT_Outline glyph = builder.Outline(false);
    return WithGlyphOutline(glyph, typeface->thickness,
                            [&](FT_Outline& outline) { return RenderOutline(outline, record); });
}

bool DTypeEngine::RenderOutline(FT_Outline& outline, GlyphRecord& record) {
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    // Rounds the 26.6 box outward to whole pixels. An xMin of -70 gives -2 and an xMax of 130
    // gives 3, so the bitmap is 5 pixels wide.
    const FT_Pos left = box.xMin >> 6;
    const FT_Pos bottom = box.yMin >> 6;
    const FT_Pos right = (box.xMax + 63) >> 6;
    const FT_Pos top = (box.yMax + 63) >> 6;
    // An empty box, or one over 16384 pixels on a side, counts as success and leaves the record
    // empty.
    if (right <= left || top <= bottom || right - left > 0x4000 || top - bottom > 0x4000) {
        return true;
    }
    // Moves the box's lower left pixel to the origin, where the bitmap begins; in the example
    // above x shifts by +128 units.
    FT_Outline_Translate(&outline, -left * 64, -bottom * 64);
    const auto width = static_cast<std::int32_t>(right - left);
    const auto height = static_cast<std::int32_t>(top - bottom);
    const std::size_t stride = static_cast<std::size_t>((width + 3) & ~3);
    // Painted as black on white: ink comes out as 0 and no ink as 255.
    std::vector<std::uint8_t> painted(stride * static_cast<std::size_t>(height), 255);
    const SurfaceRecord surface{width, height, painted.data()};
    // Style 0 is opaque black, as f_new_stl packs it.
    if (!SurfacePainter(8, surface, FT_BBox{0, 0, width, height}, 0).Fill(library_, outline)) {
        return false;
    }
    // The painter stores rows bottom-up with padded rows; the record gives them top row
    // first, tightly packed.
    glyphBitmap_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255);
    // With 10 rows, row 0 of the record comes from painted row 9. Only width bytes are copied,
    // which drops the padding: a 5-pixel row takes 8 bytes in the painted buffer.
    for (std::int32_t row = 0; row < height; ++row) {
        std::memcpy(&glyphBitmap_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)],
                    &painted[static_cast<std::size_t>(height - 1 - row) * stride],
                    static_cast<std::size_t>(width));
    }
    // The record's y runs downward from the pen, so a glyph reaching 12 rows above the baseline
    // has y -12.
    record = GlyphRecord{static_cast<std::int32_t>(left), static_cast<std::int32_t>(-top),
                         width, height, glyphBitmap_.data()};
    return true;
}

bool DTypeEngine::DrawGlyph(std::uint32_t code, double x, double y) {
    const Typeface* typeface = typefaces_.Find(typeface_);
    if (!surface_.pixels || !typeface) return false;
    OutlineBuilder builder;
    // Outlines have y upward, so the pen is turned over: y 30 on a surface of height 100 becomes
    // 70.
    if (!LoadGlyph(code, x, surface_.height - y, builder)) return true;
    FT_Outline glyph = builder.Outline(false);
    return WithGlyphOutline(glyph, typeface->thickness, [&](FT_Outline& outline) {
        return SurfacePainter(bitsPerPixel_, surface_, SurfaceClip(), style_)
            .Fill(library_, outline);
    });
}

}  // namespace platform::dtype
