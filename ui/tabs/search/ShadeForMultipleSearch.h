#pragma once
// The multiple search pane of the View tab: one word typed is searched in up to three indexes
// of the section (categories, role 2; business names, role 1; key words, role 8). Each index
// has a result control in the lower part of the pane (a list of categories, a tree of
// businesses with their headings, a tree of listing names with the pages they appear on) and
// a link label above it showing its count; a click on a label shows that control in the one
// result area. Choosing a result moves the view to it, with a page-view report for categories
// and businesses.

#include <array>
#include <string>
#include <vector>

#include "book/sections/IndexHit.h"
#include "ui/tabs/search/KeywordResultTree.h"
#include "ui/tabs/search/SearchPane.h"

class wxListCtrl;

namespace Kv {
class Index;
}
namespace MFC_Controls {
class KvLabel;
}

namespace Tabs::View {

class ShadeForMultipleSearch : public SearchPane {
public:
    static constexpr int kTemplate = 465;
    static constexpr int kBusinessLabel = 1061;
    static constexpr int kKeywordLabel = 1058;
    static constexpr int kResultsHeader = 1057;
    static constexpr int kCategoryList = 1140;
    static constexpr int kBusinessTree = 1147;
    static constexpr int kKeywordTree = 1161;
    static constexpr int kMessage = 1025;
    // The key-word tree lists at most this many hits.
    static constexpr std::size_t kKeywordRows = 500;

    // The three indexes, in the order they are searched and their labels stack.
    enum Part { kCategory, kBusiness, kKeyword, kPartCount };

    explicit ShadeForMultipleSearch(KvView& view);

    Kv::Index* GetIndex(Part part) const { return parts_[part].index; }
    MFC_Controls::KvLabel* GetCountLabel(Part part) const { return parts_[part].label; }
    // The window a part's results show in: the list or one of the trees.
    wxWindow* GetResultControl(Part part) const;
    MFC_Controls::KvLabel* GetMessage() const { return message_; }
    wxWindow* GetShownControl() const { return shown_; }
    const std::vector<Kv::IndexHit>& GetHits(Part part) const { return parts_[part].hits; }
    const std::vector<std::vector<Kv::PageLocation>>& GetKeywordGroups() const {
        return keywords_->Groups();
    }
    // Shows the part's control (a click on its label).
    void ShowPart(Part part);
    void ActivateCategory(long row);
    void ActivateBusiness(MFC_Controls::HTREEITEM item);
    void ActivateKeyword(MFC_Controls::HTREEITEM item);

private:
    struct PartState {
        Kv::Index* index = nullptr;
        std::vector<Kv::IndexHit> hits;
        std::string header;
        MFC_Controls::KvLabel* label = nullptr;
    };

    void InitPane() override;
    void OnSearch() override;
    void LayOut(int cx, int cy) override;
    int ChooseIndexes();
    void MakeLabels();
    MFC_Controls::KvLabel* ReplaceByLabel(wxWindow* placeholder);
    void ShowResultControl(wxWindow* window);
    void UpdateResultsHeader();
    void SetCount(Part part, std::size_t count);
    void SearchPart(Part part, const std::string& query);
    void FillCategoryList();
    void FillBusinessTree();
    void FillKeywordTree();
    std::string PageLabel(const Kv::PageLocation& location) const;

    std::array<PartState, kPartCount> parts_;
    wxListCtrl* list_ = nullptr;
    MFC_Controls::CCherryTree* business_ = nullptr;
    std::unique_ptr<KeywordResultTree> keywords_;
    MFC_Controls::KvLabel* message_ = nullptr;
    wxWindow* shown_ = nullptr;
    int margin_ = 0;
};

}  // namespace Tabs::View
