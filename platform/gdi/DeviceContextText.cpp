// The text, fill and bitmap-transfer calls of a device context.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"

namespace gdi {

namespace {

// A magnitude of 2^30 stays well inside 32 bits, so neither lround nor the cast in RoundUnit can
// overflow.
constexpr double kCoordinateLimit = 1 << 30;

// Rounds halves away from zero and pins huge or infinite values to plus or minus 2^30.
std::int32_t RoundUnit(double value) {
    // NaN is the one value unequal to itself; clamp would let it through, and lround has no
    // defined result for it.
    if (!(value == value)) return 0;
    return static_cast<std::int32_t>(
        std::lround(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)));
}

// A ColorRef holds red in its low byte, so 0x0000FF is pure red; Cairo wants each channel from 0
// to 1.
void SetSource(cairo_t* cr, ColorRef color) {
    cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                         ((color >> 16) & 0xFF) / 255.0);
}

// Cairo's RGB24 pixel holds red in bits 16 to 23 and blue in the low byte, the reverse of a
// ColorRef: 0x0000FF becomes 0xFFFF0000.
std::uint32_t CairoPixel(ColorRef color) {
    return 0xFF000000u | (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

// Text comes in the Windows ANSI code page; its bytes are taken as Latin-1 for Cairo's UTF-8.
std::string Utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed; without the cast a byte such as 0xE9 would be negative and
        // pass the test below as ASCII.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
            continue;
        }
        // Two-byte form: 0xE9 gives 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9.
        out.push_back(static_cast<char>(0xC0 | byte >> 6));
        out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
    return out;
}

}  // namespace

// Only the pointer is stored, so the font must outlive its selection. Null goes back to the
// default font, which TextFont supplies.
Font* DeviceContext::SelectFont(Font* font) {
    Font* previous = state_.font;
    state_.font = font;
    return previous;
}

// Besides colouring text, this is the colour StretchBlt gives the zero bits of a monochrome
// source. The mask keeps just the three channel bytes.
ColorRef DeviceContext::SetTextColor(ColorRef color) {
    const ColorRef previous = state_.textColor;
    state_.textColor = color & 0xFFFFFF;
    return previous;
}

// Used for the cell behind opaque text and, in StretchBlt, for the one bits of a monochrome
// source.
ColorRef DeviceContext::SetBkColor(ColorRef color) {
    const ColorRef previous = state_.bkColor;
    state_.bkColor = color & 0xFFFFFF;
    return previous;
}

// An unknown mode changes nothing and is reported by 0.
int DeviceContext::SetBkMode(int mode) {
    if (mode != kTransparent && mode != kOpaque) return 0;
    const int previous = state_.bkMode;
    state_.bkMode = mode;
    return previous;
}

std::uint32_t DeviceContext::SetTextAlign(std::uint32_t align) {
    const std::uint32_t previous = state_.textAlign;
    state_.textAlign = align;
    return previous;
}

// Device pixels per logical unit, taken from the vertical extents alone and used for both font
// size and advances. A viewport of 600 over a window of 300 gives 2. The absolute value keeps the
// font size positive when the y axis is flipped.
double DeviceContext::TextScale() const {
    if (state_.mapMode != kMmAnisotropic) return 1;
    return std::fabs(static_cast<double>(state_.viewportExt.cy) / state_.windowExt.cy);
}

// The default font is made on first use and kept. If its creation fails the result is null and the
// next call tries again, so the callers test for null before they draw or measure.
const Font* DeviceContext::TextFont() const {
    if (state_.font) return state_.font;
    if (!defaultFont_) defaultFont_ = Font::Create(0, kFwNormal, false, 0, 0, {});
    return defaultFont_.get();
}

// The caller must destroy the returned context. The font size is set in device pixels, so
// measurements made through it are in device pixels too.
cairo_t* DeviceContext::OpenText(cairo_surface_t* target) const {
    cairo_t* cr = OpenTarget(target, 0, 0);
    if (const Font* font = TextFont()) {
        cairo_set_font_face(cr, font->Face());
        cairo_set_font_size(cr, font->EmSize() * TextScale());
    }
    return cr;
}

bool DeviceContext::GetTextExtentPoint32(std::string_view text, SizeL* size) const {
    if (!size || !TextFont()) return false;
    // A memory context is measured on a throwaway surface; one pixel is enough because nothing is
    // drawn.
    cairo_surface_t* scratch =
        kind_ == Kind::kMemory ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1) : nullptr;
    cairo_t* cr = OpenText(scratch ? scratch : surface_);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, Utf8(text).c_str(), &extents);
    cairo_font_extents_t font{};
    cairo_font_extents(cr, &font);
    cairo_destroy(cr);
    if (scratch) cairo_surface_destroy(scratch);
    const double scale = TextScale();
    // Back from device pixels to logical units: at scale 2 an advance of 101 gives 50.5, rounded
    // to 51. Ascent and descent are rounded before they are added, the same cell height that
    // TextOut fills.
    size->cx = RoundUnit(extents.x_advance / scale);
    size->cy = RoundUnit((std::round(font.ascent) + std::round(font.descent)) / scale);
    return true;
}

bool DeviceContext::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
    if (kind_ == Kind::kMemory || !TextFont()) return false;
    const std::string utf8 = Utf8(text);
    const bool update = (state_.textAlign & kTaUpdateCp) != 0;
    double px = x, py = y;
    LogicalToDevice(px, py);
    // With kTaUpdateCp the x and y arguments are ignored. current_ is already in device units and
    // must not go through LogicalToDevice.
    if (update) {
        px = current_.x;
        py = current_.y;
    }
    cairo_t* cr = OpenText(surface_);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, utf8.c_str(), &extents);
    cairo_font_extents_t font{};
    cairo_font_extents(cr, &font);
    const double ascent = std::round(font.ascent);
    const double descent = std::round(font.descent);
    // Positions and advances are whole device pixels, as GDI keeps them.
    px = std::round(px);
    py = std::round(py);
    const double width = std::round(extents.x_advance);
    const std::uint32_t horizontal = state_.textAlign & kTaHorizontalMask;
    // Centring takes the floor of half the width, so the left edge stays on a whole pixel: px 100
    // and width 15 give 93.
    const double left = horizontal == kTaRight    ? px - width
                        : horizontal == kTaCenter ? px - std::floor(width / 2)
                                                  : px;
    const std::uint32_t vertical = state_.textAlign & kTaVerticalMask;
    // Cairo places text by its baseline. With py 50, ascent 19 and descent 4, bottom alignment
    // gives 46 and top alignment, the fallback, 69.
    const double baseline = vertical == kTaBaseline ? py
                            : vertical == kTaBottom ? py - descent
                                                    : py + ascent;
    // The background has to be filled before the glyphs, or it would cover them.
    if (state_.bkMode == kOpaque) {
        SetSource(cr, state_.bkColor);
        cairo_rectangle(cr, left, baseline - ascent, width, ascent + descent);
        cairo_fill(cr);
    }
    SetSource(cr, state_.textColor);
    cairo_move_to(cr, left, baseline);
    cairo_show_text(cr, utf8.c_str());
    cairo_destroy(cr);
    // The current position moves to the far side of the text: from px 100 with width 30, right
    // alignment leaves it at 70 and left alignment at 130. Centred text does not move it.
    if (update && horizontal == kTaRight) current_.x = left;
    if (update && horizontal == kTaLeft) current_.x = left + width;
    return true;
}

bool DeviceContext::FillRect(const RectL& rect, const Brush& brush) {
    double left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    LogicalToDevice(left, top);
    LogicalToDevice(right, bottom);
    // A one-pixel surface of the brush colour is stretched over the rectangle. PaintPixels takes
    // logical coordinates, so it gets those of rect and not the converted corners.
    if (kind_ == Kind::kMemory) {
        cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        cairo_t* cr = cairo_create(pixels);
        SetSource(cr, brush.color);
        cairo_paint(cr);
        cairo_destroy(cr);
        // As doubles, the subtractions below cannot overflow 32 bits.
        double x = rect.left, y = rect.top;
        const bool done = PaintPixels(pixels, x, y, rect.right - x, rect.bottom - y);
        cairo_surface_destroy(pixels);
        return done;
    }
    cairo_t* cr = OpenTarget(surface_, 0, 0);
    SetSource(cr, brush.color);
    // The mapping may flip an axis: a device top of 200 and bottom of 150 become y 150 with height
    // 50.
    cairo_rectangle(cr, std::min(left, right), std::min(top, bottom), std::fabs(right - left),
                    std::fabs(bottom - top));
    cairo_fill(cr);
    cairo_destroy(cr);
    return true;
}

// Converts part of the selected bitmap to an RGB24 surface that the caller must destroy. Null
// means no bitmap, an empty size or a failed allocation.
cairo_surface_t* DeviceContext::BitmapPixels(std::int32_t x, std::int32_t y, std::int32_t width,
                                             std::int32_t height, ColorRef zeroColor,
                                             ColorRef oneColor) const {
    const Bitmap* bitmap = state_.bitmap;
    if (!bitmap || width <= 0 || height <= 0) return nullptr;
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pixels);
        return nullptr;
    }
    cairo_surface_flush(pixels);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(pixels));
    // Cairo gives the stride in bytes; dividing by 4 makes it a step in 32-bit pixels.
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(pixels)) / 4;
    for (std::int32_t row = 0; row < height; ++row) {
        std::uint32_t* out = data + static_cast<std::size_t>(row) * stride;
        const std::int32_t sy = y + row;
        for (std::int32_t column = 0; column < width; ++column) {
            const std::int32_t sx = x + column;
            // The rectangle may reach past the bitmap; the pixels there become white, which
            // changes nothing when ANDed into a target.
            if (sx < 0 || sy < 0 || sx >= bitmap->Width() || sy >= bitmap->Height()) {
                out[column] = 0xFFFFFFFFu;
                continue;
            }
            const std::uint8_t* line = bitmap->Row(sy);
            if (bitmap->BitCount() == 1) {
                // The leftmost pixel is the highest bit: sx 10 reads byte 1 and shifts it right by
                // 5.
                const bool one = (line[sx / 8] >> (7 - sx % 8) & 1) != 0;
                out[column] = CairoPixel(one ? oneColor : zeroColor);
            } else if (bitmap->BitCount() == 8) {
                const auto& palette = bitmap->Palette();
                // An index beyond the palette gets a default RgbQuad instead of a read past the
                // end.
                const RgbQuad quad = line[sx] < palette.size() ? palette[line[sx]] : RgbQuad{};
                out[column] = 0xFF000000u | std::uint32_t{quad.red} << 16 |
                              std::uint32_t{quad.green} << 8 | quad.blue;
            } else {
                // Every other depth is read as three bytes per pixel, in the order blue, green,
                // red.
                const std::uint8_t* pixel = line + 3 * static_cast<std::size_t>(sx);
                out[column] = 0xFF000000u | std::uint32_t{pixel[2]} << 16 |
                              std::uint32_t{pixel[1]} << 8 | pixel[0];
            }
        }
    }
    cairo_surface_mark_dirty(pixels);
    return pixels;
}

bool DeviceContext::StretchBlt(std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, const DeviceContext& source, std::int32_t xSrc,
                               std::int32_t ySrc, std::int32_t wSrc, std::int32_t hSrc,
                               std::uint32_t rop) {
    // Copies from memory contexts only, and ANDs only onto a target that is not itself a memory
    // context; anything else is refused before pixels are made.
    if (rop != kSrcCopy && rop != kSrcAnd) return false;
    if (source.kind_ != Kind::kMemory) return false;
    if (rop == kSrcAnd && kind_ == Kind::kMemory) return false;
    // A monochrome source is coloured by this destination context, not by the source's own
    // colours.
    cairo_surface_t* pixels =
        source.BitmapPixels(xSrc, ySrc, wSrc, hSrc, state_.textColor, state_.bkColor);
    if (!pixels) return false;
    const bool done = rop == kSrcCopy ? PaintPixels(pixels, x, y, width, height)
                                      : AndPixels(pixels, x, y, width, height);
    cairo_surface_destroy(pixels);
    return done;
}

bool DeviceContext::AndPixels(cairo_surface_t* pixels, double x, double y, double width,
                              double height) {
    double x1 = x + width, y1 = y + height;
    LogicalToDevice(x, y);
    LogicalToDevice(x1, y1);
    // A printer target is composed by operator instead of by editing pixels. Multiplying equals
    // ANDing wherever one of the two channels is 0 or 255, so white keeps the target and black
    // blackens it.
    if (kind_ == Kind::kPrinter) {
        cairo_t* cr = OpenTarget(surface_, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
        PaintOnto(cr, pixels, x, y, x1 - x, y1 - y);
        cairo_destroy(cr);
        return true;
    }
    // The pixel box covers partly touched pixels and is cut to the surface: x from 10.4 to 20.2
    // gives columns 10 up to, but not including, 21.
    const std::int32_t bx0 = std::max(RoundUnit(std::floor(std::min(x, x1))), 0);
    const std::int32_t by0 = std::max(RoundUnit(std::floor(std::min(y, y1))), 0);
    const std::int32_t bx1 = std::min(RoundUnit(std::ceil(std::max(x, x1))), width_);
    const std::int32_t by1 = std::min(RoundUnit(std::ceil(std::max(y, y1))), height_);
    // A destination wholly off the surface counts as success.
    if (bx1 <= bx0 || by1 <= by0) return true;
    // The scaled source is drawn on white (which leaves the target alone), then ANDed in.
    cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bx1 - bx0, by1 - by0);
    cairo_t* cr = OpenTarget(scaled, bx0, by0);
    // The clip is lifted just for the white fill and then restored for the source. Pixels outside
    // the clip thus stay white and leave the target as it was.
    cairo_save(cr);
    cairo_reset_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_restore(cr);
    PaintOnto(cr, pixels, x, y, x1 - x, y1 - y);
    cairo_destroy(cr);
    // Both surfaces must be flushed before their memory is touched directly, so that pending
    // drawing is not lost.
    cairo_surface_flush(scaled);
    cairo_surface_flush(surface_);
    const auto* from = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(scaled));
    const auto fromStride = static_cast<std::size_t>(cairo_image_surface_get_stride(scaled)) / 4;
    auto* to = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
    const auto toStride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) / 4;
    for (std::int32_t row = by0; row < by1; ++row) {
        const std::uint32_t* in = from + static_cast<std::size_t>(row - by0) * fromStride;
        std::uint32_t* out = to + static_cast<std::size_t>(row) * toStride;
        // Forcing the top byte to ones keeps the target's own: 0xFF3366CC ANDed with 0xFF00FFFF
        // gives 0xFF0066CC.
        for (std::int32_t column = bx0; column < bx1; ++column)
            out[column] &= in[column - bx0] | 0xFF000000u;
    }
    // Tells Cairo that the pixels changed behind its back.
    cairo_surface_mark_dirty(surface_);
    cairo_surface_destroy(scaled);
    return true;
}

}  // namespace gdi
