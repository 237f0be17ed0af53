/*
 * Fills a tree with keyword results and turns a chosen row into a move of the main view. Rows and
 * page locations are tied by number: each row's item data is an index into groups_, or -1 when the
 * row leads nowhere. Groups are only appended here, so the numbers already stored in rows stay
 * valid while the tree is filled. Activating a row folds or opens it, looks up its group and hands
 * that to HitNavigation, together with the neighbouring rows' groups for a page spread.
 */
#include "ui/tabs/search/KeywordResultTree.h"

#include "ui/controls/UiResources.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/HitNavigation.h"
#include "ui/view/KvView.h"

namespace Tabs {

namespace {

constexpr int kRowIndent = 2;
const wxColour kSeparatorGreen(35, 130, 50);
constexpr auto kCollapse = MFC_Controls::CCherryTree::Expand::kCollapse;
constexpr auto kExpand = MFC_Controls::CCherryTree::Expand::kExpand;

}  // namespace

KeywordResultTree::KeywordResultTree(KvView& view, MFC_Controls::CCherryTree& tree)
    : view_(view),
      tree_(tree),
      ad_(UiResources::LoadBitmap(kAdPicture)),
      blank_(UiResources::LoadBitmap(kBlankPicture)) {
    tree_.SetSelectionColors(wxColour(128, 128, 128), wxColour(128, 128, 128));
    tree_.SetSelectionTextColors(*wxWHITE, *wxWHITE);
}

std::intptr_t KeywordResultTree::AddGroup(std::vector<Kv::PageLocation> group) {
    // The result is the new group's index, 0 for the first, which callers store as item data.
    groups_.push_back(std::move(group));
    return static_cast<std::intptr_t>(groups_.size()) - 1;
}

void KeywordResultTree::AddToLastGroup(const Kv::PageLocation& location) {
    // The location joins whichever group was appended last, so call this before any other row adds
    // its own group. With no groups yet, it starts group 0.
    if (groups_.empty()) groups_.emplace_back();
    groups_.back().push_back(location);
}

MFC_Controls::HTREEITEM KeywordResultTree::AddSeparator(const std::string& text) {
    const MFC_Controls::HTREEITEM row = tree_.InsertItem(DoubleAmpersands(text));
    tree_.SetItemData(row, -1);
    tree_.SetItemHotTrack(row, false);
    tree_.SetItemTextColor(row, *wxWHITE);
    tree_.SetItemFontStyle(row, true, false);
    tree_.SetItemIndent(row, kRowIndent, false);
    if (!text.empty()) tree_.SetItemBkColor(row, kSeparatorGreen);
    // No row points to this empty group; it ends the previous one, so that a later AddToLastGroup
    // cannot extend the hit above the separator.
    AddGroup({Kv::PageLocation()});
    return row;
}

void KeywordResultTree::AddListingGroups(MFC_Controls::HTREEITEM parent, int indent,
                                         const std::vector<Kv::ResultGroup>& groups) {
    for (const Kv::ResultGroup& group : groups) {
        const MFC_Controls::HTREEITEM row = tree_.InsertItem(DoubleAmpersands(group.title), parent);
        tree_.SetItemTextColor(row, *wxBLACK);
        tree_.SetItemFontStyle(row, false, false);
        tree_.SetItemIndent(row, kRowIndent, false);
        // A group is appended even without a target, but the row then gets -1 and only folds or
        // opens.
        const std::intptr_t g = AddGroup({group.hasTarget ? group.location : Kv::PageLocation()});
        tree_.SetItemData(row, group.hasTarget ? g : -1);
        AddListingEntries(row, indent, group.items);
    }
}

void KeywordResultTree::AddListingEntries(MFC_Controls::HTREEITEM parent, int indent,
                                          const std::vector<Kv::ResultItem>& entries) {
    for (const Kv::ResultItem& entry : entries) {
        const MFC_Controls::HTREEITEM row = tree_.InsertItem(DoubleAmpersands(entry.title), parent);
        tree_.SetItemData(row, AddGroup({entry.location}));
        tree_.SetItemTextColor(row, *wxBLACK);
        tree_.SetItemFontStyle(row, false, false);
        tree_.SetItemIndent(row, indent, false);
        // Entries without a marker get the blank picture, so every row at this indent carries one.
        if (indent == kPictureIndent) {
            tree_.AddItemBitmap(row, entry.marker ? ad_ : blank_,
                                MFC_Controls::CCherryTree::kLeftLast);
        }
    }
}

void KeywordResultTree::Activate(MFC_Controls::HTREEITEM item) {
    if (item == 0) return;
    const bool expanded = tree_.GetItemState(item, MFC_Controls::CCherryTree::TVIS_EXPANDED) != 0;
    // An open row closes at any depth. A closed one opens only at the top level, after all its
    // siblings are folded, so at most one top-level branch is left open by this step.
    if (expanded) {
        tree_.Expand(item, kCollapse);
    } else if (tree_.GetParentItem(item) == 0) {
        for (auto top = tree_.GetChildItem(MFC_Controls::TVI_ROOT); top;
             top = tree_.GetNextSiblingItem(top))
            tree_.Expand(top, kCollapse);
        tree_.Expand(item, kExpand);
    }
    tree_.Update();
    const std::intptr_t g = tree_.GetItemData(item);
    // Rows with -1 stop here, after the folding has been done and drawn.
    if (g < 0 || static_cast<std::size_t>(g) >= groups_.size()) return;
    const std::vector<Kv::PageLocation>& group = groups_[static_cast<std::size_t>(g)];
    if (group.empty() || group.front().IsEmpty()) return;
    // The neighbours' groups on the facing pages are outlined too once the page shows, when it
    // shows as a spread.
    const std::int32_t page = group.front().GetPageIndex();
    // The facing groups are worked out now and held by the callback, which therefore does not need
    // the tree or this object when the page shows later. It runs after GoToGroup has cleared the
    // old outlines, so these add to the chosen group's.
    HitNavigation::GoToGroup(view_, group, [&view = view_, facing = FacingGroups(item, page)] {
        if (!view.IsDoubleTruckShown()) return;
        for (const std::vector<Kv::PageLocation>& other : facing) HitNavigation::Outline(view, other);
    });
}

std::vector<std::vector<Kv::PageLocation>> KeywordResultTree::FacingGroups(
    MFC_Controls::HTREEITEM item, std::int32_t page) const {
    std::vector<std::intptr_t> siblings;
    const MFC_Controls::HTREEITEM parent = tree_.GetParentItem(item);
    MFC_Controls::HTREEITEM previous = 0;
    // A top-level row has parent 0, so its siblings are found under the root. The walk goes
    // forward only: the previous row is the one whose next sibling is the item, and stays 0 for a
    // first row.
    for (auto row = tree_.GetChildItem(parent ? parent : MFC_Controls::TVI_ROOT); row;
         row = tree_.GetNextSiblingItem(row)) {
        if (tree_.GetNextSiblingItem(row) == item) previous = row;
    }
    if (previous) siblings.push_back(tree_.GetItemData(previous));
    if (const auto next = tree_.GetNextSiblingItem(item))
        siblings.push_back(tree_.GetItemData(next));
    std::vector<std::vector<Kv::PageLocation>> facing;
    for (std::intptr_t j : siblings) {
        // Separators and rows without a target carry -1 and have nothing to outline.
        if (j < 0 || static_cast<std::size_t>(j) >= groups_.size()) continue;
        const std::vector<Kv::PageLocation>& other = groups_[static_cast<std::size_t>(j)];
        if (other.empty() || other.front().IsEmpty()) continue;
        const std::int32_t otherPage = other.front().GetPageIndex();
        // With the chosen hit on page 12, a neighbour on 11 or 13 is kept, while one on 12 or 14
        // is dropped.
        if (otherPage == page - 1 || otherPage == page + 1) facing.push_back(other);
    }
    return facing;
}

}  // namespace Tabs
