#pragma once
// The business-name search pane of yellow-pages sections: a business name typed is searched in
// the section's business-name index (role 1, the one of the preferred language when there is
// one) and the hits are shown in a tree of names with the headings they are listed under (or,
// for the catalog and textbook clients, headings with their names; or, with string 206
// starting '1', runs of one name grouped under a collapsed item). Choosing a heading reports
// a page view and moves the view to that listing.

#include <vector>

#include "book/sections/IndexHit.h"
#include "ui/tabs/search/OnlineSearchLink.h"
#include "ui/tabs/search/SearchPane.h"

namespace Kv {
class Index;
}

namespace Tabs::View {

class ShadeForBNS : public SearchPane {
public:
    static constexpr int kTemplate = 188;
    static constexpr int kResultsLine = 1057;
    static constexpr int kLinkTree = 1162;
    static constexpr int kResultTree = 1078;
    static constexpr int kGrouping = 206;
    static constexpr int kTypeString = 252;

    explicit ShadeForBNS(KvView& view);

    MFC_Controls::CCherryTree* GetResultTree() const { return tree_; }
    MFC_Controls::CCherryTree* GetLinkTree() const { return link_; }
    const std::vector<Kv::IndexHit>& GetHits() const { return hits_; }
    void ActivateItem(MFC_Controls::HTREEITEM item);
    // The section's role-1 index of the preferred language, else its first role-1 index.
    Kv::Index* BusinessIndex() const;

private:
    void InitPane() override;
    void OnSearch() override;
    void LayOut(int cx, int cy) override;
    void FillResultTree(Kv::Index& index, bool exact, bool tooMany);
    bool Grouped() const;
    void AddStandard(Kv::Index& index, std::size_t i, bool catalog);
    void AddGrouped(Kv::Index& index, std::size_t i);
    void Report(Kv::Index& index, const Kv::IndexHit& hit, bool move);

    MFC_Controls::CCherryTree* tree_ = nullptr;
    MFC_Controls::CCherryTree* link_ = nullptr;
    OnlineSearchLink online_;
    std::vector<Kv::IndexHit> hits_;
    bool englishHint_ = false;
    int leftMargin_ = 0;
    int bottomMargin_ = 0;
    MFC_Controls::HTREEITEM top_ = 0;
    std::string key_;
    bool hasKey_ = false;
};

}  // namespace Tabs::View
