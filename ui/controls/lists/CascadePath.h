#pragma once
// The path texts of the cascading drop-down: "a>b;c<" is the branch "a" with the leaves "b"
// and "c"; branches nest as "a>b>x;y<;c<". A text without '>' is a leaf.

#include <string>
#include <vector>

namespace CascadePath {

bool IsBranch(const std::string& text);
// The name shown at the text's own level: the text up to its first '>'.
std::string Name(const std::string& text);
// The children of a branch, each a leaf name or a nested branch text; empty names skipped.
std::vector<std::string> Children(const std::string& text);
// The leaves in order, as the combo holds them.
std::vector<std::string> Leaves(const std::string& text);
int LeafCount(const std::string& text);

}  // namespace CascadePath
