#pragma once
// Numbers as text, independent of the user's locale (the toolkit sets it, and a decimal comma
// must never reach settings, keys or files).

#include <cstdint>
#include <string>
#include <string_view>

namespace v5r {

// The decimal text of a value, with a minus sign for negatives.
std::string IntToString(long long value);

// Reads like the C library's atol: leading blanks skipped, an optional sign, the digits up to
// the first non-digit; 0 when there are none. Values beyond 32 bits are clamped.
std::int32_t ParseLeadingInt(std::string_view text);

// Reads like the C library's atof in the "C" locale; 0 when the text holds no number.
double ParseLeadingReal(const std::string& text);

}  // namespace v5r
