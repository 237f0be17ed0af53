/*
 * Walks the tree depth first along its child and sibling links, either writing each item as an
 * indented line or stopping at the first item with the wanted text; a handle of 0 ends a row of
 * siblings, so an empty tree gives an empty string or 0.
 */
#include "tests/ui/tearpages/TreeItems.h"

#include <cstddef>
#include <functional>

namespace varolis::testing {

using MFC_Controls::HTREEITEM;
using Tabs::TearPages::TPTreeCtrl;

std::string TreeText(const TPTreeCtrl& tree) {
    std::string text;
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
        for (; item; item = tree.GetNextSiblingItem(item)) {
            // A root item gets no indent, its grandchild at depth 2 four blanks.
            text += std::string(static_cast<std::size_t>(depth) * 2, ' ') + tree.GetItemText(item) +
                    "\n";
            walk(tree.GetChildItem(item), depth + 1);
        }
    };
    walk(tree.GetRootItem(), 0);
    return text;
}

HTREEITEM FindTreeItem(const TPTreeCtrl& tree, const std::string& text) {
    std::function<HTREEITEM(HTREEITEM)> walk = [&](HTREEITEM item) -> HTREEITEM {
        for (; item; item = tree.GetNextSiblingItem(item)) {
            if (tree.GetItemText(item) == text) return item;
            // A non-zero handle ends the loops of all outer levels too.
            if (HTREEITEM found = walk(tree.GetChildItem(item))) return found;
        }
        return 0;
    };
    return walk(tree.GetRootItem());
}

}  // namespace varolis::testing
