#include "ui/tabs/view/ShadeForFrontMatter.h"

#include <wx/utils.h>

#include "book/PageLocation.h"
#include "book/sections/Index.h"
#include "book/sections/Section.h"
#include "ui/tabs/search/HitFields.h"
#include "ui/tabs/search/HitNavigation.h"
#include "ui/tabs/search/SearchGuard.h"

namespace Tabs::View {

ShadeForFrontMatter::ShadeForFrontMatter(KvView& view)
    : SearchPane(view, kTemplate, 0), section_(CurrentSection()) {}

void ShadeForFrontMatter::InitPane() {
    tree_ = MakeResultTree(kTree);
    if (!tree_) return;
    tree_->trackSelect = true;
    left_ = LeftMarginOf(tree_);
    bottom_ = BottomMarginOf(tree_);
    // A damaged index is told; the tree keeps the entries read before the damage.
    SearchGuard::Look([this] { FillTree(); });
    BindActivation(*tree_, MFC_Controls::CCherryTree::TVHT_ONITEMLABEL,
                   [this](MFC_Controls::HTREEITEM item) { GoToEntry(item); });
}

// Each entry goes under the last one inserted when it is one level deeper, however many
// levels its blanks ask for, so that no level is skipped.
void ShadeForFrontMatter::FillTree() {
    for (Kv::Index* index = section_ ? section_->FirstIndex() : nullptr; index;
         index = section_->NextIndex()) {
        if (index->GetRoleId() != kRole) continue;
        index_ = index;
        break;
    }
    if (!index_) {
        tree_->SetIndent(0);
        return;
    }
    std::vector<MFC_Controls::HTREEITEM> parents{MFC_Controls::TVI_ROOT};
    std::size_t depth = 0;
    bool nested = false;
    MFC_Controls::HTREEITEM last = 0;
    for (Kv::IndexHit entry = index_->FirstEntry(); !index_->IsAtEnd();
         entry = index_->NextEntry()) {
        std::string text = index_->GetHitText(entry);
        const std::size_t blanks = std::min(text.find_first_not_of(' '), text.size());
        text.erase(0, blanks);
        const std::size_t level = blanks / kBlanksPerLevel;
        if (level > depth && last) {
            parents.push_back(last);
            ++depth;
            nested = true;
        } else if (level < depth) {
            depth = level;
            parents.resize(depth + 1);
            nested = true;
        }
        last = tree_->InsertItem(DoubleAmpersands(text), parents.back());
        tree_->SetItemTextColor(last, *wxBLACK);
        tree_->SetItemData(last, static_cast<std::intptr_t>(entries_.size()));
        entries_.push_back(entry);
    }
    if (!nested) tree_->SetIndent(0);
}

void ShadeForFrontMatter::GoToEntry(MFC_Controls::HTREEITEM item) {
    if (!item || !index_ || !tree_) return;
    const std::intptr_t data = tree_->GetItemData(item);
    if (data < 0 || static_cast<std::size_t>(data) >= entries_.size()) return;
    wxBusyCursor wait;
    PageViewReport report;
    report.type = PageViewReport::kFrontMatter;
    const Kv::IndexHit& entry = entries_[static_cast<std::size_t>(data)];
    // An entry whose place cannot be read is told and the view stays where it is.
    if (!SearchGuard::Look(
            [&] { HitNavigation::GoTo(MainView(), index_->GetHitTarget(entry), report); }))
        return;
    tree_->SelectItem(item);
}

void ShadeForFrontMatter::LayOut(int cx, int cy) {
    if (!tree_) return;
    const int top = tree_->GetPosition().y;
    tree_->SetSize(left_, top, cx - 2 * left_, cy - bottom_ - top);
}

}  // namespace Tabs::View
