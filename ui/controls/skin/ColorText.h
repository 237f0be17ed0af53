#pragma once
// Colours written as "RGB(red,green,blue)" in the string table.

#include <array>
#include <cstdint>
#include <string_view>

namespace ColorText {

// A colour value red | green << 8 | blue << 16. The text is taken as its first 29 characters;
// from the fifth character on it is cut at each ',' or ')' (empty pieces skipped) and the
// first three pieces are read as decimal numbers. 0 (black) when the text is shorter than
// "RGB(" or any piece lies outside 0..255; pieces that are not there stay 0.
std::uint32_t ParseColorRef(std::string_view text);

// The same pieces as bytes; a piece outside 0..255 ends the parse and leaves it and the rest 0.
std::array<std::uint8_t, 3> ParseColorBytes(std::string_view text);

}  // namespace ColorText
