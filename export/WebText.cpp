/*
 * Rewrites text so that it can stand in XML, HTML attributes, JavaScript strings and URLs, and
 * sorts link addresses by their scheme. Escape does the work of Xml and HtmlAttribute, and Scheme
 * that of the address tests. The functions share no state and work on bytes, so UTF-8 letters pass
 * through unchanged except in UrlComponent, which encodes them.
 */
#include "export/WebText.h"

#include <cstdio>

#include "support/core/StringUtils.h"

namespace webtext {

namespace {

std::string Hex(const char* format, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Equal lengths turn the prefix test into a whole-word test: "https" does not match "http".
bool SameLetters(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() && v5r::StartsWithNoCase(text, lower);
}

// Markup's five special characters as references; apostrophe by its given form. Control
// characters are dropped, except those kept.
std::string Escape(std::string_view text, const char* apostrophe, bool keepLineEnds) {
    std::string out;
    // Unsigned, so that the bytes of UTF-8 letters lie above 0x20; as negative chars they would be
    // dropped as control characters.
    for (unsigned char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += apostrophe; break;
            default: {
                const bool kept = c == '\t' || (keepLineEnds && (c == '\n' || c == '\r'));
                if ((c < 0x20 && !kept) || c == 0x7f) break;
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

}  // namespace

std::string Xml(std::string_view text) { return Escape(text, "&apos;", true); }

// The numeric form is used because HTML 4 does not define &apos;.
std::string HtmlAttribute(std::string_view text) { return Escape(text, "&#39;", false); }

std::string JsString(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '&' || c < 0x20 ||
            c == 0x7f) {
            // A quote becomes \x22 or \x27, so no raw quote is left to end the literal.
            out += Hex("\\x%02X", c);
            continue;
        }
        // U+2028 and U+2029 end a line inside a script.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
            // The bytes E2 80 A8 give 0x2000 + (0xA8 - 0x80) = 0x2028; the mask 0xFE lets A9
            // through too, which gives 0x2029.
            out += Hex("\\u%04X", 0x2000u + (static_cast<unsigned char>(text[i + 2]) - 0x80u));
            i += 2;
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string UrlComponent(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        // Each byte is encoded alone: a space gives %20, the two-byte letter C3 A9 gives %C3%A9.
        out += plain ? std::string(1, static_cast<char>(c)) : Hex("%%%02X", c);
    }
    return out;
}

namespace {

// The scheme of an address as RFC 3986 spells it (a letter, then letters, digits, '+', '-'
// or '.', up to the first colon), or nothing when the address does not begin with one.
std::string_view Scheme(std::string_view uri) {
    const std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!letter(uri[0])) return {};
    // A later colon makes no scheme: in "page/a:b" the '/' ends the test with nothing.
    for (char c : uri.substr(0, colon)) {
        if (!letter(c) && !digit(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return uri.substr(0, colon);
}

}  // namespace

AddressKind ClassifyAddress(std::string_view uri) {
    // Without a scheme the view is empty, matches no name below and ends as kOther.
    const std::string_view scheme = Scheme(uri);
    for (const char* linked : {"http", "https", "mailto", "tel"}) {
        if (SameLetters(scheme, linked)) return AddressKind::kOutside;
    }
    for (const char* refused : {"javascript", "vbscript", "data", "file"}) {
        if (SameLetters(scheme, refused)) return AddressKind::kScriptOrFile;
    }
    return AddressKind::kOther;
}

bool IsOutsideAddress(std::string_view uri) {
    return ClassifyAddress(uri) == AddressKind::kOutside;
}

bool IsWebAddress(std::string_view uri) {
    const std::string_view scheme = Scheme(uri);
    return SameLetters(scheme, "http") || SameLetters(scheme, "https");
}

std::string EscapeAmpersands(std::string_view uri) {
    std::string out(uri);
    for (char& c : out) {
        if (c == '&') c = '^';
    }
    return out;
}

}  // namespace webtext
