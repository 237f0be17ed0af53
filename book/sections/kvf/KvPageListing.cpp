// The listing tests of a page-description page: phone-number tails and cross references.
#include <array>

#include "book/sections/kvf/KvPage.h"
#include "support/core/Ascii.h"

namespace KVF {

namespace {

bool IsDigit(char c) { return v5r::IsAsciiDigit(c); }

// True when text ends with the pattern, '9' standing for any digit and other characters for
// themselves.
bool EndsWithPattern(std::string_view text, std::string_view pattern) {
    if (text.size() < pattern.size()) return false;
    const std::string_view tail = text.substr(text.size() - pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '9' ? !IsDigit(tail[i]) : tail[i] != pattern[i]) return false;
    }
    return true;
}

// True when the character before the last `length` characters is one of `allowed`, or there
// is none.
bool PrecededByOrStart(std::string_view text, std::size_t length, std::string_view allowed) {
    return text.size() == length ||
           allowed.find(text[text.size() - length - 1]) != std::string_view::npos;
}

bool EndsWithServiceNumber(std::string_view text) {
    return text.ends_with("411") || text.ends_with("611") || text.ends_with("911");
}

}  // namespace

std::size_t KvPage::PhoneTailLength(std::string_view text) {
    const std::size_t size = text.size();
    if (size <= 2) return 0;
    if (text == "Dial 1411") return 9;
    if (text == "Dial 0") return 6;
    if (size <= 7) {
        if (!EndsWithServiceNumber(text)) return 0;
        return size == 3 || text[size - 4] == ' ' ? size : 0;
    }
    if (EndsWithPattern(text, "99999-9999") && PrecededByOrStart(text, 10, " ")) return 0;
    if (EndsWithPattern(text, "999-9999")) {
        // The exchange and number, and before them the digits, blanks and single hyphens of
        // the area code or prefix; a text that is a phone number alone is its own tail.
        std::size_t start = size - 8;
        while (start > 0) {
            const char c = text[start - 1];
            const bool hyphen = c == '-' && !(start >= 2 && text[start - 2] == '-');
            if (!IsDigit(c) && c != ' ' && !hyphen) break;
            --start;
        }
        return size - start;
    }
    if (EndsWithServiceNumber(text) && PrecededByOrStart(text, 3, " -")) return 3;
    return 0;
}

bool KvPage::IsCrossReference(std::string_view text) {
    if (text.find("SEE BLUE PAGES") != std::string_view::npos) return true;
    if (!text.starts_with("See ")) return false;
    static constexpr std::array<std::string_view, 6> kNotReferences = {
        "See Our ",       "See White Pages",   "See Yellow Pages",
        "See GOVERNMENT", "See Listing Below", "See Listings Below"};
    for (std::string_view other : kNotReferences) {
        if (text.starts_with(other)) return false;
    }
    return true;
}

}  // namespace KVF
