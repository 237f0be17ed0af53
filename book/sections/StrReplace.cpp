/*
 * Edits a string in place by finding a byte sequence and writing another over it, and tells
 * whether it did. The functions share no state. The views must not point into the text itself,
 * since a replacement moves or overwrites its characters.
 */
#include "book/sections/StrReplace.h"

namespace Kv {

bool StrReplace(std::string& text, std::string_view find, std::string_view replacement,
                bool all) {
    if (find.empty()) return false;
    bool replaced = false;
    // Going on behind the inserted text makes the loop end: "a" to "aa" in "aaa" stops after three
    // replacements.
    for (auto at = text.find(find); at != std::string::npos;
         at = text.find(find, at + replacement.size())) {
        text.replace(at, find.size(), replacement);
        replaced = true;
        if (!all) break;
    }
    return replaced;
}

bool StrReplacePrefix(std::string& text, std::string_view prefix, std::string_view replacement) {
    if (!std::string_view(text).starts_with(prefix)) return false;
    text.replace(0, prefix.size(), replacement);
    return true;
}

bool StrReplaceWord(std::string& text, std::string_view word, std::string_view replacement) {
    if (word.empty()) return false;
    // Steps by one character, so overlapping candidates are seen: "a a" in "xa a a" fails at 1 but
    // fits at 3.
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const auto end = at + word.size();
        const bool startsWord = at == 0 || text[at - 1] == ' ';
        const bool endsWord = end == text.size() || text[end] == ' ';
        if (!startsWord || !endsWord) continue;
        text.replace(at, word.size(), replacement);
        return true;
    }
    return false;
}

}  // namespace Kv
