/*
 * Splits nested path texts into child texts and flat leaf lists. Children peels off one level and
 * keeps nested branches whole, and Leaves calls it recursively, so leaf order is the text's
 * reading order.
 */
#include "ui/controls/lists/CascadePath.h"

namespace CascadePath {

bool IsBranch(const std::string& text) { return text.find('>') != std::string::npos; }

std::string Name(const std::string& text) { return text.substr(0, text.find('>')); }

namespace {

// The index of the '<' that closes the level opened by the '>' at open; the end when none.
std::size_t MatchingClose(const std::string& text, std::size_t open) {
    // The count starts at the opening '>' itself, so the '<' that brings it back to 0 is the
    // matching one.
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '>') ++depth;
        if (text[i] == '<' && --depth == 0) return i;
    }
    return text.size();
}

}  // namespace

std::vector<std::string> Children(const std::string& text) {
    std::vector<std::string> children;
    const std::size_t first = text.find('>');
    if (first == std::string::npos) return children;
    std::size_t pos = first + 1;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of(";<>", pos);
        const std::string name =
            text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (end != std::string::npos && text[end] == '>') {
            // In "a>b>x;y<;c<" the child at 2 meets a '>' at 3, whose match is at 7. "b>x;y<" is
            // stored whole, the ';' is skipped and "c" follows. An unclosed branch runs to the end
            // of the text.
            const std::size_t close = MatchingClose(text, end);
            children.push_back(text.substr(pos, close + 1 - pos));
            pos = close + 1;
            if (pos < text.size() && text[pos] == ';') ++pos;
            continue;
        }
        if (!name.empty()) children.push_back(name);
        if (end == std::string::npos || text[end] == '<') break;
        pos = end + 1;
    }
    return children;
}

std::vector<std::string> Leaves(const std::string& text) {
    // A leaf yields itself, even when empty; a branch without children yields nothing.
    if (!IsBranch(text)) return {text};
    std::vector<std::string> leaves;
    for (const std::string& child : Children(text)) {
        const std::vector<std::string> below = Leaves(child);
        leaves.insert(leaves.end(), below.begin(), below.end());
    }
    return leaves;
}

int LeafCount(const std::string& text) { return static_cast<int>(Leaves(text).size()); }

}  // namespace CascadePath
