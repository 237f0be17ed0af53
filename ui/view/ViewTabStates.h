#pragma once
// The main view's saved state of each tab kind: the place a tab shows again when it is
// selected.

#include <array>
#include <string>

#include "book/KvStateHistory.h"
#include "ui/view/ViewIds.h"
#include "ui/view/ViewTabs.h"

class ViewTabStates : private ViewIds {
public:
    Kv::KvStateItem& operator[](ViewTabs::Kind kind) { return states_[kind]; }
    const Kv::KvStateItem& operator[](ViewTabs::Kind kind) const { return states_[kind]; }
    // Every state made afresh from the current one: the book's cover at no zoom chosen yet, the
    // Reverse Search tab on its list, Directories and Tear Pages on the program's pages.
    void Reset(const Kv::KvStateItem& current, const ViewTabs& tabs,
               const std::string& programFolder);
    // Each state takes its tab's index anew after tabs were added or removed.
    void Renumber(const ViewTabs& tabs);
    // The place the tab shows again when it is selected, taken from its saved state into the
    // target.
    void TakePlace(ViewTabs::Kind kind, Kv::KvStateItem& target) const;

private:
    std::array<Kv::KvStateItem, ViewTabs::kKindCount> states_;
};
