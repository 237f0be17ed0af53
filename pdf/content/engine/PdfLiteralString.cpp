/*
 * Builds the literal in one pass over the text; a(b and a line feed, for instance, become
 * (a\(b\n).
 */
#include "pdf/content/engine/PdfLiteralString.h"

std::string PdfLiteralString(std::string_view text) {
    std::string out = "(";
    for (char c : text) {
        if (c == '\\' || c == '(' || c == ')') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + ")";
}
