#include "export/WebText.h"

#include <cstdio>

namespace webtext {

namespace {

bool StartsNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

std::string Hex(const char* format, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::string Xml(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
                out += static_cast<char>(c);
        }
    }
    return out;
}

std::string HtmlAttribute(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default:
                if (c < 0x20 || c == 0x7f) break;
                out += static_cast<char>(c);
        }
    }
    return out;
}

std::string JsString(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '&' || c < 0x20 ||
            c == 0x7f) {
            out += Hex("\\x%02X", c);
            continue;
        }
        // U+2028 and U+2029 end a line inside a script.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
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
        out += plain ? std::string(1, static_cast<char>(c)) : Hex("%%%02X", c);
    }
    return out;
}

bool IsWebLink(std::string_view uri) {
    return StartsNoCase(uri, "http:") || StartsNoCase(uri, "https:") || IsMailLink(uri);
}

bool IsMailLink(std::string_view uri) { return StartsNoCase(uri, "mailto:"); }

std::string EscapeAmpersands(std::string_view uri) {
    std::string out(uri);
    for (char& c : out) {
        if (c == '&') c = '^';
    }
    return out;
}

}  // namespace webtext
