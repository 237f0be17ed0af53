/*
 * Turns the text of a colour into a packed value or into three bytes. Both parsers take their
 * numbers from the same splitter and differ only in how they treat a number that does not fit a
 * byte.
 */
#include "ui/controls/skin/ColorText.h"

#include <vector>

#include "support/core/NumberText.h"

namespace ColorText {

namespace {

// The string table's loader keeps 29 characters and the terminator.
constexpr std::size_t kBufferText = 29;
constexpr std::size_t kPrefix = 4;

// The prefix is skipped by length and its letters are not compared. Stopping at three pieces keeps
// the shift in ParseColorRef at 16 or less and the index in ParseColorBytes inside its array.
std::vector<std::int32_t> Pieces(std::string_view text) {
    std::vector<std::int32_t> pieces;
    text = text.substr(0, kBufferText);
    if (text.size() < kPrefix) return pieces;
    text.remove_prefix(kPrefix);
    while (!text.empty() && pieces.size() < 3) {
        const std::size_t cut = text.find_first_of(",)");
        const std::string_view piece = text.substr(0, cut);
        if (!piece.empty()) pieces.push_back(v5r::ParseLeadingInt(piece));
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
    return pieces;
}

bool IsByte(std::int32_t value) { return value >= 0 && value <= 255; }

}  // namespace

std::uint32_t ParseColorRef(std::string_view text) {
    std::uint32_t color = 0;
    int shift = 0;
    for (const std::int32_t piece : Pieces(text)) {
        if (!IsByte(piece)) return 0;
        // "RGB(255,128,0)" becomes 255 | 128 << 8 | 0 << 16, which is 33023.
        color |= static_cast<std::uint32_t>(piece) << shift;
        shift += 8;
    }
    return color;
}

std::array<std::uint8_t, 3> ParseColorBytes(std::string_view text) {
    std::array<std::uint8_t, 3> bytes = {0, 0, 0};
    std::size_t index = 0;
    for (const std::int32_t piece : Pieces(text)) {
        // "RGB(10,300,5)" keeps the 10 and gives 10, 0, 0, where ParseColorRef gives 0 for the
        // same text.
        if (!IsByte(piece)) break;
        bytes[index++] = static_cast<std::uint8_t>(piece);
    }
    return bytes;
}

}  // namespace ColorText
