#pragma once
// PDF literal strings written by the page model.

#include <string>
#include <string_view>

// A PDF literal string holding the text: backslash and parentheses escaped, and line ends
// written as escapes because a literal string of this program may not span lines.
std::string PdfLiteralString(std::string_view text);
