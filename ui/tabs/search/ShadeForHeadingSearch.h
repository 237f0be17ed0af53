#pragma once
// The category search pane of yellow-pages sections: a category typed is searched in the
// section's heading index (role 2) and the matching headings are listed; choosing one reports a
// page view of the category and moves the view to the heading. A section with English and
// Spanish heading indexes gets two radio buttons that choose the language searched.

#include <vector>

#include "book/sections/IndexHit.h"
#include "ui/tabs/search/HeadingLanguages.h"
#include "ui/tabs/search/OnlineSearchLink.h"
#include "ui/tabs/search/SearchPane.h"

class wxListCtrl;
class wxRadioButton;

namespace Kv {
class Index;
class Section;
}  // namespace Kv

namespace Tabs::View {

class ShadeForHeadingSearch : public SearchPane {
public:
    static constexpr int kTemplate = 187;
    static constexpr int kPrompt = 1056;
    static constexpr int kEnglish = 1016;
    static constexpr int kSpanish = 1046;
    static constexpr int kResultsLine = 1074;
    static constexpr int kLinkTree = 1162;
    static constexpr int kResultList = 1036;
    static constexpr int kTypeString = 253;

    explicit ShadeForHeadingSearch(KvView& view);

    wxListCtrl* GetResultList() const { return list_; }
    bool IsBilingual() const { return languages_.Bilingual(); }
    Kv::Index* GetCurrentIndex() const { return index_; }
    const std::vector<Kv::IndexHit>& GetHits() const { return hits_; }
    void GoToHit(long i);

private:
    void InitPane() override;
    void OnSearch() override;
    void LayOut(int cx, int cy) override;
    Kv::Index* ChosenIndex();
    void FillResultList(bool exact, bool tooMany);
    wxRadioButton* Radio(int id) const;

    wxListCtrl* list_ = nullptr;
    MFC_Controls::CCherryTree* link_ = nullptr;
    OnlineSearchLink online_;
    Kv::Section* section_ = nullptr;
    Kv::Index* index_ = nullptr;
    std::vector<Kv::IndexHit> hits_;
    HeadingLanguages languages_;
    bool englishHint_ = false;
    int leftMargin_ = 0;
    int bottomMargin_ = 0;
    int hintTop_ = 0;
    int hintHeight_ = 0;
};

}  // namespace Tabs::View
