/*
 * Widens ISO 8859-1 to UTF-8 byte by byte: ASCII stays, and a higher byte becomes two, as 0xE9
 * gives 0xC3 0xA9.
 */
#include "ui/listings/ListingText.h"

std::string ListingTextUtf8(const std::string& latin1) {
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char c : latin1) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            utf8 += c;
            continue;
        }
        utf8 += static_cast<char>(0xC0 | (code >> 6));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
    return utf8;
}
