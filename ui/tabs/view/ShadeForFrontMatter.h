#pragma once
// The View tab's table of contents: the entries of the section's front-matter index (role 3)
// as a tree whose levels come from the entries' leading blanks (six a level). A click on an
// entry's label, or Return or Space on the selected one, reports the page view and moves the
// view to the entry's page.

#include <vector>

#include "book/sections/IndexHit.h"
#include "ui/controls/lists/CCherryTree.h"
#include "ui/tabs/search/SearchPane.h"

namespace Kv {
class Index;
class Section;
}  // namespace Kv

namespace Tabs::View {

class ShadeForFrontMatter : public Tabs::SearchPane {
public:
    static constexpr int kTemplate = 332;
    static constexpr int kTree = 1075;
    static constexpr int kRole = 3;
    static constexpr int kBlanksPerLevel = 6;

    // Keeps the view's current section.
    explicit ShadeForFrontMatter(KvView& view);

    void GoToEntry(MFC_Controls::HTREEITEM item);
    MFC_Controls::CCherryTree* GetTree() const { return tree_; }
    Kv::Index* GetIndex() const { return index_; }
    const std::vector<Kv::IndexHit>& GetEntries() const { return entries_; }

protected:
    void InitPane() override;
    void OnSearch() override {}
    void LayOut(int cx, int cy) override;
    int FocusId() const override { return kTree; }

private:
    void FillTree();

    Kv::Section* section_;
    Kv::Index* index_ = nullptr;
    std::vector<Kv::IndexHit> entries_;
    MFC_Controls::CCherryTree* tree_ = nullptr;
    int left_ = 0;
    int bottom_ = 0;
};

}  // namespace Tabs::View
