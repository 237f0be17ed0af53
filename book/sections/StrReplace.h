#pragma once
// In-place replacements on a text, used to edit listing texts and queries. The text grows or
// shrinks as needed; matching is byte by byte and case-sensitive.

#include <string>
#include <string_view>

namespace Kv {

// Replaces the first occurrence of find; with all set, every occurrence, searching again just
// after each inserted replacement (a replacement that holds find is not searched again).
// True when something was replaced. An empty find replaces nothing.
bool StrReplace(std::string& text, std::string_view find, std::string_view replacement,
                bool all);
// Replaces the prefix when the text begins with it; true when it did.
bool StrReplacePrefix(std::string& text, std::string_view prefix, std::string_view replacement);
// Replaces the first occurrence of word that starts the text or follows a blank and that ends
// the text or is followed by a blank; true when it did.
bool StrReplaceWord(std::string& text, std::string_view word, std::string_view replacement);

}  // namespace Kv
