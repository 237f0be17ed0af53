/*
 * Builds web addresses by copying a pattern once from left to right and putting percent-encoded
 * values in its places. Inserted text goes straight to the output, so a "%s" inside a value takes
 * no further value.
 */
#include "ui/listings/LinkTemplate.h"

#include <cctype>

namespace LinkTemplate {

std::string Encode(const std::string& value, bool blankAsPlus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : value) {
        // A negative char would be out of range for std::isalnum and for the index into kHex; byte
        // 0xE9 gives "%E9".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~')) {
            out += c;
        } else if (c == ' ' && blankAsPlus) {
            out += '+';
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

std::string FillPlaces(const std::string& pattern, const std::vector<std::string>& values,
                       bool blankAsPlus) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool place = pattern[i] == '%' && i + 1 < pattern.size();
        if (place && pattern[i + 1] == 's') {
            if (next < values.size()) out += Encode(values[next], blankAsPlus);
            ++next;
            ++i;
        } else if (place && pattern[i + 1] == '%') {
            // Both signs are consumed, so "%%s" gives a literal "%s" and uses up no value.
            out += '%';
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string FillTokens(const std::string& pattern,
                       const std::vector<std::pair<std::string, std::string>>& values) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        bool replaced = false;
        for (const auto& [token, value] : values) {
            // An empty token would match everywhere without moving i, and the loop would not end.
            // The first match in list order wins, so a token that begins another must come after
            // it.
            if (token.empty() || pattern.compare(i, token.size(), token) != 0) continue;
            out += Encode(value, true);
            i += token.size();
            replaced = true;
            break;
        }
        if (!replaced) out += pattern[i++];
    }
    return out;
}

}  // namespace LinkTemplate
