#pragma once
// ASCII letter case and character classes. Data (keys, queries, file names, URLs, hex digests)
// is compared and folded by ASCII rules only: the C library's functions follow the user's
// locale, which the toolkit sets, and would fold bytes of other encodings differently there.

#include <string>
#include <string_view>

namespace v5r {

constexpr bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiAlnum(char c) {
    return IsAsciiUpper(c) || IsAsciiLower(c) || IsAsciiDigit(c);
}
// Blank, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr char AsciiUpper(char c) { return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

inline void ToAsciiUpper(std::string& text) {
    for (char& c : text) c = AsciiUpper(c);
}
inline void ToAsciiLower(std::string& text) {
    for (char& c : text) c = AsciiLower(c);
}
inline std::string AsciiUpperCopy(std::string_view text) {
    std::string copy(text);
    ToAsciiUpper(copy);
    return copy;
}

}  // namespace v5r
