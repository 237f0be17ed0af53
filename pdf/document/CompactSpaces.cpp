/*
 * Copies the text in one pass, holding blanks back until the next character decides whether one is
 * written.
 */
#include "pdf/document/CompactSpaces.h"

std::string CompactSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (char c : text) {
        if (c == ' ') {
            pendingBlank = true;
            continue;
        }
        const bool afterHyphen = !out.empty() && out.back() == '-';
        // Blanks at the start are kept as one, since out is still empty.
        if (pendingBlank && c != '-' && !afterHyphen) out.push_back(' ');
        pendingBlank = false;
        out.push_back(c);
    }
    return out;
}
