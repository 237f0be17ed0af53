#pragma once
// The two levels of a keyword result tree: groups (a category, a business or listing name)
// with the items under them (the pages or listings where the group occurs). Plain values.

#include <string>
#include <vector>

#include "book/PageLocation.h"

namespace Kv {

struct ResultItem {
    std::string title;
    PageLocation location;
    // Items with the marker set are drawn with a second picture.
    bool marker = false;

    bool operator==(const ResultItem&) const = default;
};

struct ResultGroup {
    std::string title;
    // When set, selecting the group moves the view to its location; else it only opens and
    // closes.
    bool hasTarget = false;
    PageLocation location;
    std::vector<ResultItem> items;

    bool operator==(const ResultGroup&) const = default;
};

}  // namespace Kv
