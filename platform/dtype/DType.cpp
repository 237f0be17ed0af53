/*
 * Exposes the engine as plain functions on a handle. The functions check the handle and simple
 * arguments, pass the work to DTypeEngine and turn its answers into status codes or ids. The
 * engine remembers the selected typeface, surface, style and clip, so a caller starts an engine,
 * loads a font, makes and selects a typeface, and selects a surface and style before drawing
 * glyphs. f_exit comes last, since it destroys the state that the ids refer to.
 */
#include "platform/dtype/DType.h"

#include <memory>

#include "platform/dtype/DTypeEngine.h"

namespace platform::dtype {

namespace {

int Result(bool ok) { return ok ? 0 : kFailure; }

bool ByteValue(int value) { return value >= 0 && value <= 255; }

}  // namespace

int f_ini_min(Handle* handle, std::int32_t, const std::uint8_t*) {
    if (!handle) return kFailure;
    auto engine = std::make_unique<DTypeEngine>();
    if (!engine->Started()) {
        *handle = nullptr;
        return kFailure;
    }
    *handle = engine.release();
    // Success is 1 here, not the 0 of the other status calls. The caller now owns the engine and
    // gives it back through f_exit.
    return 1;
}

void f_exit(Handle handle) { delete handle; }

// A NaN scale fails the comparison and is refused like zero or a negative one.
int f_new_dvc(Handle handle, double scale) { return Result(handle && scale > 0); }

int f_set_clp(Handle handle, int flag, std::int32_t x0, std::int32_t y0, std::int32_t x1,
              std::int32_t y1) {
    if (!handle) return kFailure;
    // Flag 0 drops the clip and ignores the coordinates. Otherwise they are stored as given, with
    // y downward; SurfaceClip turns them over when drawing.
    if (flag == 0) {
        handle->SetClip(std::nullopt);
        return 0;
    }
    handle->SetClip(FT_BBox{x0, y0, x1, y1});
    return 0;
}

int f_set_hnt(Handle handle, int hinting) { return Result(handle && hinting == 0); }

DtId f_new_fnt(Handle handle, int format, const char* path, int) {
    return handle ? handle->LoadFile(format, path) : kFailure;
}

DtId f_new_fnt_mem(Handle handle, int format, const std::uint8_t* buffer, std::size_t length,
                   int* keep) {
    // Set before the handle is checked, so it is written even when loading fails.
    if (keep) *keep = 1;
    return handle ? handle->LoadMemory(format, buffer, length) : kFailure;
}

int f_inf_fnt_dim(Handle handle, DtId font) {
    return handle ? handle->Dimensions(font) : kFailure;
}

DtId f_mak_fnt(Handle handle, DtId font, const std::int32_t design[4]) {
    return handle ? handle->MakeInstance(font, design) : kFailure;
}

int f_rmv_fnt(Handle handle, DtId font) { return Result(handle && handle->RemoveFont(font)); }

int f_rmv_phy(Handle handle, DtId typeface) {
    return Result(handle && handle->RemoveTypeface(typeface));
}

DtId f_new_phy(Handle handle, DtId font, double xSize, double ySize, double thickness, int, int,
               int) {
    return handle ? handle->NewTypeface(font, {xSize, 0, 0, ySize}, thickness) : kFailure;
}

DtId f_new_phy_2x2(Handle handle, DtId font, double a, double b, double c, double d,
                   double thickness) {
    return handle ? handle->NewTypeface(font, {a, b, c, d}, thickness) : kFailure;
}

int f_set_phy(Handle handle, int, DtId typeface, int) {
    return Result(handle && handle->SelectTypeface(typeface));
}

int f_set_mdc(Handle handle, int bitsPerPixel, int, const SurfaceRecord* record, int, int,
              std::int32_t width, std::int32_t height) {
    return Result(handle && handle->SelectSurface(bitsPerPixel, record, width, height));
}

// Packs the four bytes from transparency down to blue: 128, 255, 0, 0 gives 0x80FF0000, which is
// 2164195328. That exceeds a signed 32-bit value, so the id is 64 bits wide and no style can be
// mistaken for -1.
DtStyleId f_new_stl(Handle handle, int, int, int transparency, int red, int green, int blue) {
    if (!handle || !ByteValue(transparency) || !ByteValue(red) || !ByteValue(green) ||
        !ByteValue(blue)) {
        return kFailure;
    }
    return static_cast<DtStyleId>((static_cast<std::uint32_t>(transparency) << 24) |
                                  (static_cast<std::uint32_t>(red) << 16) |
                                  (static_cast<std::uint32_t>(green) << 8) |
                                  static_cast<std::uint32_t>(blue));
}

int f_set_stl(Handle handle, DtStyleId style) {
    // The range test also turns away the -1 of a failed f_new_stl, which the cast would otherwise
    // make 0xFFFFFFFF, an invisible white.
    if (!handle || style < 0 || style > 0xFFFFFFFF) return kFailure;
    handle->SelectStyle(static_cast<std::uint32_t>(style));
    return 0;
}

int f_shp_out(Handle handle, int, const std::uint8_t* shape, double x, double y, void*) {
    return Result(handle && handle->FillShape(shape, x, y, true));
}

int f_shp_out_nzw(Handle handle, int, const std::uint8_t* shape, double x, double y, void*) {
    return Result(handle && handle->FillShape(shape, x, y, false));
}

std::int64_t f_chr_nam(Handle handle, const char* name) {
    return handle && name ? handle->GlyphCodeByName(name) : kFailure;
}

std::int64_t f_chr_uni(Handle handle, std::uint32_t unicode) {
    return handle ? handle->GlyphCodeByUnicode(unicode) : kFailure;
}

double f_chr_adv(Handle handle, std::uint32_t code) {
    return handle ? handle->GlyphAdvance(code) : kFailure;
}

// Answers 0 also when the code has no glyph or the glyph has no outline; the record is then all
// zero, so callers must test its bitmap before using it.
int f_chr_out(Handle handle, std::uint32_t code, int, int, GlyphRecord* record) {
    return Result(handle && record && handle->RenderGlyph(code, *record));
}

// As with f_chr_out, a code without a glyph draws nothing and still answers 0. Failure means a
// missing handle, typeface or surface, or an error while stroking or painting.
int f_chr_out_fltx(Handle handle, std::uint32_t code, double x, double y, int, int) {
    return Result(handle && handle->DrawGlyph(code, x, y));
}

int f_clr_fnt(Handle handle) { return Result(handle != nullptr); }
int f_clr_phy(Handle handle) { return Result(handle != nullptr); }
int f_clr_stl(Handle handle) { return Result(handle != nullptr); }

}  // namespace platform::dtype
