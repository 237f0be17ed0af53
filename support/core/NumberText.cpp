/*
 * Converts numbers to and from text without regard to the current locale.
 */
#include "support/core/NumberText.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <limits>

#if __has_include(<xlocale.h>)
#include <xlocale.h>
#endif

namespace v5r {

std::string IntToString(long long value) { return std::to_string(value); }

std::int32_t ParseLeadingInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    // One above the largest 32-bit value, so that -2147483648 can still be reached. Capping at
    // each digit also keeps value * 10 from overflowing on long digit runs; a positive 2147483648
    // is cut to 2147483647 below.
    constexpr long long kLimit =
        static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min(kLimit, value * 10 + (text[i] - '0'));
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

double ParseLeadingReal(const std::string& text) {
    // Created once and kept for the life of the process, so later calls only parse.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(text.c_str(), nullptr, cLocale);
}

}  // namespace v5r
