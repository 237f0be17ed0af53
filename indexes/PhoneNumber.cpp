/*
 * Groups a plain digit string by looking up country and length together in a small fixed table,
 * then copying the digits out group by group. Input that finds no row leaves the flag clear and
 * returns an empty text.
 */
#include "indexes/PhoneNumber.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "support/core/Ascii.h"

namespace Kv {

namespace {

struct Pattern {
    std::string_view country;
    std::size_t length;
    // The sizes must add up to length, or digits would be lost or the cutting would run past the
    // end.
    std::vector<std::size_t> groups;
};

const std::array<Pattern, 7>& Patterns() {
    static const std::array<Pattern, 7> patterns{{
        {"us", 6, {3, 3}},
        {"us", 7, {3, 4}},
        {"us", 10, {3, 3, 4}},
        {"au", 8, {4, 4}},
        {"au", 10, {4, 2, 4}},
        {"pt", 6, {3, 3}},
        {"pt", 9, {3, 3, 3}},
    }};
    return patterns;
}

// True for an empty text as well, which then fails the lookup because no pattern has length 0.
bool AllDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return v5r::IsAsciiDigit(c); });
}

}  // namespace

std::string FormatPhoneNumber(const std::string& digits, const std::string& country,
                              bool& applied) {
    applied = false;
    if (!AllDigits(digits)) return {};
    const auto& patterns = Patterns();
    const auto found = std::find_if(patterns.begin(), patterns.end(), [&](const Pattern& p) {
        return p.country == country && p.length == digits.size();
    });
    if (found == patterns.end()) return {};
    std::string grouped;
    std::size_t at = 0;
    // For us, 1234567 is cut 3 and 4, giving 123 4567.
    for (std::size_t group : found->groups) {
        if (!grouped.empty()) grouped += ' ';
        grouped += digits.substr(at, group);
        at += group;
    }
    applied = true;
    return grouped;
}

}  // namespace Kv
