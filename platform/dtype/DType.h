#pragma once
// The engine calls of the raster device: fonts, typefaces (a font with a size or a 2x2
// matrix), paint styles, shape fills and glyph output into memory surfaces.
//
// Create calls answer an id, or -1 on failure. Coordinates are pixels with x to the right
// and y downward. Surfaces store their rows bottom-up (the last row in memory is the top row
// of the picture), each row padded to a multiple of 4 bytes; 24-bit pixels are blue, green,
// red. One engine serves one thread at a time.

#include <cstddef>
#include <cstdint>

namespace platform::dtype {

class DTypeEngine;
using Handle = DTypeEngine*;
using DtId = std::int32_t;
using DtStyleId = std::int64_t;

constexpr int kFailure = -1;
// Font formats of f_new_fnt and f_new_fnt_mem.
constexpr int kFormatType1 = 2;
constexpr int kFormatTrueType = 3;
// What f_inf_fnt_dim answers for a multiple-master font.
constexpr int kMultipleMaster = 4;

// The surface drawn into; the device's own surface records begin with these fields.
struct SurfaceRecord {
    std::int32_t width;
    std::int32_t height;
    std::uint8_t* pixels;
};

// A glyph rendered by f_chr_out: the offset of its top-left pixel from the pen position (y
// downward), its size, and width x height bytes top row first, 0 for full ink and 255 for
// none. The bitmap belongs to the engine and lives until the next f_chr_out or f_exit; it is
// null when the glyph has no ink.
struct GlyphRecord {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    std::uint8_t* bitmap;
};

// Starts an engine; the memory size and the reserved bytes are accepted as given.
int f_ini_min(Handle* handle, std::int32_t memorySize, const std::uint8_t* reserved);
// Ends the engine and frees every font, typeface and glyph bitmap it holds.
void f_exit(Handle handle);
// The engine draws in device pixels: the device scale must be positive and is not applied.
int f_new_dvc(Handle handle, double scale);
// With a non-zero flag, output is kept inside the rectangle (x0, y0) .. (x1, y1).
int f_set_clp(Handle handle, int flag, std::int32_t x0, std::int32_t y0, std::int32_t x1,
              std::int32_t y1);
// Glyph outlines are never hinted: only 0 is accepted.
int f_set_hnt(Handle handle, int hinting);

DtId f_new_fnt(Handle handle, int format, const char* path, int flags);
// The buffer is used in place, so keep is always set: it must live until the font (and every
// instance made from it) is removed.
DtId f_new_fnt_mem(Handle handle, int format, const std::uint8_t* buffer, std::size_t length,
                   int* keep);
// kMultipleMaster for a multiple-master font, 0 for any other, -1 for an unknown id.
int f_inf_fnt_dim(Handle handle, DtId font);
// A new font: the instance of a multiple-master font at the design values (one per axis).
DtId f_mak_fnt(Handle handle, DtId font, const std::int32_t design[4]);
// Removes a font and every typeface made from it.
int f_rmv_fnt(Handle handle, DtId font);
// Removes one typeface; its id may be given out again.
int f_rmv_phy(Handle handle, DtId typeface);

// Typefaces. The 2x2 matrix maps a glyph point (u, v) in ems, y upward, to the pixel offset
// (a u + c v, b u + d v), y upward; f_new_phy is the matrix (x size, 0, 0, y size). A
// positive thickness draws the glyphs' outlines stroked instead of filled, with a pen of that
// many hundredths of a pixel.
DtId f_new_phy(Handle handle, DtId font, double xSize, double ySize, double thickness, int,
               int, int);
DtId f_new_phy_2x2(Handle handle, DtId font, double a, double b, double c, double d,
                   double thickness);
int f_set_phy(Handle handle, int, DtId typeface, int);

// Selects the surface (bits per pixel 24 or 8) drawn into; the record's width and height
// describe the buffer, width and height here the part of it that may be drawn. A null or
// all-zero record selects none.
int f_set_mdc(Handle handle, int bitsPerPixel, int, const SurfaceRecord* record, int, int,
              std::int32_t width, std::int32_t height);

// A style is its own value: transparency (0 opaque .. 255 invisible) and colour, so style ids
// never run out and need no freeing.
DtStyleId f_new_stl(Handle handle, int, int, int transparency, int red, int green, int blue);
int f_set_stl(Handle handle, DtStyleId style);

// Fills a shape buffer (the raster device's layout) moved by the offset, by the even-odd or
// the non-zero winding rule, into the selected surface with the selected style.
int f_shp_out(Handle handle, int, const std::uint8_t* shape, double x, double y, void* work);
int f_shp_out_nzw(Handle handle, int, const std::uint8_t* shape, double x, double y,
                  void* work);

// Codes at or above kGlyphIndexCode address a glyph by its index in the font (the code less
// kGlyphIndexCode) rather than through a character map.
constexpr std::uint32_t kGlyphIndexCode = 0x80000000u;
// The glyph of a glyph name in the selected typeface's font, as a glyph-index code; -1 when
// the font names no such glyph.
std::int64_t f_chr_nam(Handle handle, const char* name);
// The glyph of a Unicode value in the Unicode map of the selected typeface's font, as a
// glyph-index code; -1 when the font has no Unicode map or no glyph there.
std::int64_t f_chr_uni(Handle handle, std::uint32_t unicode);
// The advance width of the code's glyph in the selected typeface's font, in ems and before the
// typeface's matrix; negative when the font has no glyph for the code.
double f_chr_adv(Handle handle, std::uint32_t code);

// A character code is looked up in the font's own character map; a TrueType font without a
// glyph there is also tried through its symbol map (the code, and the code in the 0xF000
// page) and its Macintosh map. A code that no map takes to a glyph other than glyph 0 has
// no glyph; glyph 0 is reached by its glyph-index code.
// Renders the glyph of the code with the selected typeface into the engine's bitmap.
int f_chr_out(Handle handle, std::uint32_t code, int, int, GlyphRecord* record);
// Draws the glyph with its pen position at (x, y) on the selected surface and style.
int f_chr_out_fltx(Handle handle, std::uint32_t code, double x, double y, int, int);

// Fonts and typefaces hold nothing beyond what their ids stand for, so the clears have no
// cache to empty: they never invalidate an id still held.
int f_clr_fnt(Handle handle);
int f_clr_phy(Handle handle);
int f_clr_stl(Handle handle);

}  // namespace platform::dtype
