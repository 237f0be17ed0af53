#pragma once
// The name search pane: the user types a name and finds its listing in the section's names
// index (role 1). A section that lists match areas gets a list of the areas in which the
// name was found, and choosing an area moves the view there; any other section moves the
// view at once to the first hit. The edit box upper-cases what is typed.

#include <memory>
#include <vector>

#include "book/sections/IndexHit.h"
#include "ui/tabs/search/SearchPane.h"

class wxListCtrl;
class wxListEvent;

namespace Kv {
class Index;
class Section;
}  // namespace Kv

namespace Tabs::View {

class ShadeForNameSearch : public SearchPane {
public:
    static constexpr int kTemplate = 265;
    static constexpr int kExample = 1057;
    static constexpr int kAreasCaption = 1061;
    static constexpr int kAreaList = 1036;

    explicit ShadeForNameSearch(KvView& view);

    wxListCtrl* GetAreaList() const { return areas_; }
    const std::vector<Kv::IndexHit>& GetHits() const { return hits_; }
    // Moves the view to the hit of row n of the area list.
    void ActivateArea(long row);

private:
    void InitPane() override;
    void OnSearch() override;
    void LayOut(int cx, int cy) override;
    void FillAreas(const std::string& query, bool exact);
    Kv::Index* NamesIndex();

    wxListCtrl* areas_ = nullptr;
    Kv::Section* section_ = nullptr;
    Kv::Index* index_ = nullptr;
    std::vector<Kv::IndexHit> hits_;
    int margin_ = 0;
    bool listsAreas_ = false;
};

}  // namespace Tabs::View
