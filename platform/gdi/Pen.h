#pragma once
// A geometric pen (ExtCreatePen): width in logical units, end cap, join, a solid or user-styled
// dash pattern and the colour of its brush.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gdi/Bitmap.h"

namespace gdi {

// Pen style bits.
constexpr std::uint32_t kPsSolid = 0x0;
constexpr std::uint32_t kPsUserStyle = 0x7;
constexpr std::uint32_t kPsStyleMask = 0xF;
constexpr std::uint32_t kPsEndcapRound = 0x000;
constexpr std::uint32_t kPsEndcapSquare = 0x100;
constexpr std::uint32_t kPsEndcapFlat = 0x200;
constexpr std::uint32_t kPsEndcapMask = 0xF00;
constexpr std::uint32_t kPsJoinRound = 0x0000;
constexpr std::uint32_t kPsJoinBevel = 0x1000;
constexpr std::uint32_t kPsJoinMiter = 0x2000;
constexpr std::uint32_t kPsJoinMask = 0xF000;
constexpr std::uint32_t kPsGeometric = 0x10000;

// Brush style of a pen's brush.
constexpr std::uint32_t kBsSolid = 0;

struct LogBrush {
    std::uint32_t style = kBsSolid;
    ColorRef color = 0;
};

class Pen {
public:
    // The most style entries a pen takes.
    static constexpr std::size_t kMaxStyleEntries = 16;

    // ExtCreatePen: null, as GDI answers, for a pen that is not geometric, a brush that is not
    // solid, a user style without entries or with more than kMaxStyleEntries, or a style
    // entry that is not positive.
    static std::unique_ptr<Pen> Create(std::uint32_t style, std::uint32_t width,
                                       const LogBrush& brush,
                                       const std::vector<std::uint32_t>& userStyle = {});

    std::uint32_t Style() const { return style_; }
    std::uint32_t Width() const { return width_; }
    ColorRef Color() const { return color_; }
    // The dash pattern, empty for a solid pen.
    const std::vector<std::uint32_t>& Dashes() const { return dashes_; }

private:
    Pen(std::uint32_t style, std::uint32_t width, ColorRef color, std::vector<std::uint32_t> dashes)
        : style_(style), width_(width), color_(color), dashes_(std::move(dashes)) {}

    std::uint32_t style_;
    std::uint32_t width_;
    ColorRef color_;
    std::vector<std::uint32_t> dashes_;
};

}  // namespace gdi
