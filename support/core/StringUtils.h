#pragma once
// Case-insensitive comparison and search of C strings, a wildcard match and splitting at
// separator characters, and URL escapes decoded. Letter case is ASCII case, whatever the user's locale.

#include <string>
#include <string_view>
#include <vector>

namespace v5r {

// Compares at most n characters, both sides lower-cased: the difference of the first pair
// that differs, else 0. It stops at the end of either string, so a string that ends within
// the n characters equals one that continues (a prefix test needs the full prefix present).
int CompareNoCaseN(const char* a, const char* b, std::size_t n);

// True when text begins with prefix, letter case ignored.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Compares whole strings, lower-cased, terminators included: 0 only for equal strings.
int CompareNoCase(const char* a, const char* b);

// The first position in text where the rest of text compares equal to pattern over the
// pattern's length (see CompareNoCaseN: a pattern whose beginning matches the end of text is
// found there); null when there is none or text is empty.
const char* FindNoCase(const char* text, const char* pattern);

// Compares text[start, start + count) with a C string, both upper-cased: the difference at
// the first mismatch, 1 when the C string ends first, -1 when it goes on after the range,
// else 0.
int CompareNoCaseAt(std::string_view text, std::size_t start, std::size_t count, const char* other);

// True when the whole text matches the pattern: '?' any one character, '*' any run of
// characters (also none), anything else itself, case-sensitively.
bool WildcardMatch(std::string_view text, std::string_view pattern);

// Splits at every character found in separators; adjacent separators give empty fields.
std::vector<std::string> Split(const std::string& text, const std::string& separators);

// The bytes of a URL's "%XX" escapes decoded; a '%' without two hexadecimal digits stays as
// it is.
std::string PercentDecoded(std::string_view text);

}  // namespace v5r
