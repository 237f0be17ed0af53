/*
 * Compares, searches, splits and decodes byte strings without consulting the locale. The
 * comparisons work on case-folded unsigned bytes, and FindNoCase is built on the bounded one, from
 * which it takes its treatment of strings that end early. The wildcard match and the decoder each
 * go through the text by index and keep no state between calls.
 */
#include "support/core/StringUtils.h"

#include <algorithm>
#include <boost/tokenizer.hpp>
#include <cstring>

#include "support/core/Ascii.h"

namespace v5r {

namespace {

// Differences are taken between unsigned bytes, as the C library compares.
int Lower(char c) { return static_cast<unsigned char>(AsciiLower(c)); }
// The choice of case affects order, not equality: '_' (95) sorts before 'a' (97) when lower-cased
// but after 'A' (65) when upper-cased.
int Upper(char c) { return static_cast<unsigned char>(AsciiUpper(c)); }

}  // namespace

int CompareNoCaseN(const char* a, const char* b, std::size_t n) {
    // The bound is tested before the bytes are read, so neither string needs a terminator within
    // the first n characters.
    for (std::size_t i = 0; i < n && a[i] != '\0' && b[i] != '\0'; ++i) {
        const int difference = Lower(a[i]) - Lower(b[i]);
        if (difference != 0) return difference;
    }
    return 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return Lower(a) == Lower(b); });
}

int CompareNoCase(const char* a, const char* b) {
    for (std::size_t i = 0;; ++i) {
        const int difference = Lower(a[i]) - Lower(b[i]);
        // With no difference, a terminator in one string means both end here. A shorter string
        // meets its terminator first and sorts lower.
        if (difference != 0 || a[i] == '\0') return difference;
    }
}

const char* FindNoCase(const char* text, const char* pattern) {
    const std::size_t length = std::strlen(pattern);
    for (const char* at = text; *at != '\0'; ++at) {
        // An empty pattern compares equal at once, so it is found at the start of a non-empty
        // text.
        if (CompareNoCaseN(at, pattern, length) == 0) return at;
    }
    return nullptr;
}

int CompareNoCaseAt(std::string_view text, std::size_t start, std::size_t count,
                    const char* other) {
    // Limits the range to the text without overflow: for six characters, start 4 and the largest
    // count give end 6. A start past the end gives an empty range.
    const std::size_t end = start + std::min(count, text.size() - std::min(start, text.size()));
    std::size_t j = 0;
    for (std::size_t i = start; i < end; ++i, ++j) {
        if (other[j] == '\0') return 1;
        const int difference = Upper(text[i]) - Upper(other[j]);
        if (difference != 0) return difference;
    }
    return other[j] != '\0' ? -1 : 0;
}

// Greedy matching that returns to the last '*' on a mismatch: the same answers as trying
// every split of the text at every star, in time proportional to text times pattern.
bool WildcardMatch(std::string_view text, std::string_view pattern) {
    std::size_t p = 0;
    std::size_t q = 0;
    std::size_t starQ = std::string_view::npos;
    std::size_t starP = 0;
    while (p < text.size()) {
        if (q < pattern.size() && (pattern[q] == '?' || pattern[q] == text[p])) {
            ++p;
            ++q;
        } else if (q < pattern.size() && pattern[q] == '*') {
            starQ = q++;
            starP = p;
        } else if (starQ != std::string_view::npos) {
            // Lets the last star take one more character and tries again. For "aab" and "*ab" the
            // first try fails at the second 'a'; the star then takes one 'a' and "ab" matches the
            // rest.
            q = starQ + 1;
            p = ++starP;
        } else {
            return false;
        }
    }
    while (q < pattern.size() && pattern[q] == '*') ++q;
    return q == pattern.size();
}

std::vector<std::string> Split(const std::string& text, const std::string& separators) {
    // The empty second argument means no separator is returned as a token; "a;;b" split at ";"
    // gives "a", "" and "b".
    const boost::char_separator<char> separator(separators.c_str(), "", boost::keep_empty_tokens);
    const boost::tokenizer<boost::char_separator<char>> tokens(text, separator);
    return {tokens.begin(), tokens.end()};
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so "%4" at the end is copied unchanged.
        const int high = text[i] == '%' && i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
        if (low < 0) {
            out += text[i];
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        // Skips the digits, so decoded output is not decoded again: "%2541" becomes "%41".
        i += 2;
    }
    return out;
}

}  // namespace v5r
