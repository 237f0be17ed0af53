#pragma once
// The result tree of the keyword panes: blocks of listing groups, each block after a green
// separator row, and the keyword page groups behind the rows (a row's item data is the index
// of its group, -1 for rows that lead nowhere). Activating a row toggles it and, for a row with
// a group, moves the view to the group's first location and outlines all of them, with the
// groups of its sibling rows on the facing page of a shown spread.

#include <wx/bitmap.h>

#include <string>
#include <vector>

#include "book/PageLocation.h"
#include "indexes/ResultGroup.h"
#include "ui/controls/lists/CCherryTree.h"

class KvView;

namespace Tabs {

class KeywordResultTree {
public:
    static constexpr int kAdPicture = 528;
    static constexpr int kBlankPicture = 529;
    static constexpr int kPictureIndent = 8;

    // The view outlives the tree (the tab page that holds the tree is the view's).
    KeywordResultTree(KvView& view, MFC_Controls::CCherryTree& tree);

    MFC_Controls::CCherryTree& Tree() { return tree_; }
    const std::vector<std::vector<Kv::PageLocation>>& Groups() const { return groups_; }
    void Clear() { tree_.DeleteAllItems(); }

    // A top row: white bold text on green (plain for an empty spacer row), no hot tracking.
    MFC_Controls::HTREEITEM AddSeparator(const std::string& text);
    void AddListingGroups(MFC_Controls::HTREEITEM parent, int indent,
                          const std::vector<Kv::ResultGroup>& groups);
    void AddListingEntries(MFC_Controls::HTREEITEM parent, int indent,
                           const std::vector<Kv::ResultItem>& entries);
    void Activate(MFC_Controls::HTREEITEM item);
    // A keyword page group for a row's item data; its index.
    std::intptr_t AddGroup(std::vector<Kv::PageLocation> group);
    // Adds the location to the last group (a first group when there is none).
    void AddToLastGroup(const Kv::PageLocation& location);
    void ClearGroups() { groups_.clear(); }

private:
    // The groups of the rows before and after the item that lie on the pages beside the page.
    std::vector<std::vector<Kv::PageLocation>> FacingGroups(MFC_Controls::HTREEITEM item,
                                                            std::int32_t page) const;

    KvView& view_;
    MFC_Controls::CCherryTree& tree_;
    std::vector<std::vector<Kv::PageLocation>> groups_;
    wxBitmap ad_;
    wxBitmap blank_;
};

}  // namespace Tabs
