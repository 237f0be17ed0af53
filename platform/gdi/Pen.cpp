/*
 * Validates a requested geometric pen and builds it with its own copy of the dash pattern; a
 * refused request gives null.
 */
#include "platform/gdi/Pen.h"

#include <algorithm>

namespace gdi {

std::unique_ptr<Pen> Pen::Create(std::uint32_t style, std::uint32_t width, const LogBrush& brush,
                                 const std::vector<std::uint32_t>& userStyle) {
    if (!(style & kPsGeometric) || brush.style != kBsSolid) return nullptr;
    const std::uint32_t kind = style & kPsStyleMask;
    if (kind != kPsSolid && kind != kPsUserStyle) return nullptr;
    std::vector<std::uint32_t> dashes;
    // A solid pen ignores userStyle and keeps its dashes empty.
    if (kind == kPsUserStyle) {
        if (userStyle.empty() || userStyle.size() > kMaxStyleEntries) return nullptr;
        // The entries are unsigned, so zero is the only value left to refuse.
        if (std::find(userStyle.begin(), userStyle.end(), 0u) != userStyle.end()) return nullptr;
        dashes = userStyle;
    }
    return std::unique_ptr<Pen>(new Pen(style, width, brush.color, std::move(dashes)));
}

}  // namespace gdi
