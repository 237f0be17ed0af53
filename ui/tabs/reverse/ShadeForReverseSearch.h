#pragma once
// The pane of the Reverse Search tab: a listing looked up by any mix of name, address and phone
// number in table 0 of the book's first (residence) or second (business) power-search
// database. The hits fill the view's result list in steps run from the event loop, so the
// user can scroll, switch tabs or close while rows come in; Escape, the pane's end and a reset
// of the view's search-idle flag stop the fill.

#include <wx/gdicmn.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "book/sections/IndexHit.h"
#include "indexes/IndexPowerSearch.h"
#include "indexes/ListingAbbreviations.h"
#include "ui/controls/skin/SkinShadePage.h"

class KvView;
class wxComboBox;
class wxTextCtrl;

namespace MFC_Controls {
class ReverseListCtrl;
}

namespace Kv {
class DBTable;
}

namespace Tabs::ReverseSearch {

class ShadeForReverseSearch : public MFC_Controls::SkinShadePage {
public:
    static constexpr int kTemplate = 437;
    static constexpr int kResidence = 1016;
    static constexpr int kBusiness = 1046;
    static constexpr int kFirstNameLabel = 1114;
    static constexpr int kLastNameLabel = 1115;
    static constexpr int kFirstName = 1122;
    static constexpr int kLastName = 1017;
    static constexpr int kHouseNumber = 1018;
    static constexpr int kDirection = 1173;
    static constexpr int kStreetName = 1110;
    static constexpr int kStreetNameLabel = 1117;
    static constexpr int kDirectionLabel = 1174;
    static constexpr int kCity = 1051;
    static constexpr int kState = 1050;
    static constexpr int kZip = 1044;
    static constexpr int kStateLabel = 1119;
    static constexpr int kZipLabel = 1120;
    static constexpr int kAreaCode = 1111;
    static constexpr int kExchange = 1112;
    static constexpr int kLine = 1113;
    static constexpr int kSearch = 1055;
    static constexpr int kClear = 1129;
    // Hits read ahead together, and the rows the first fill step adds so they paint at once.
    static constexpr std::size_t kBlock = 500;
    static constexpr std::size_t kFirstPaint = 100;
    static constexpr std::int32_t kBroadThreshold = 1000;

    // The view outlives the pane (its tab page holds the pane).
    explicit ShadeForReverseSearch(KvView& view);
    ~ShadeForReverseSearch() override;

    void OnInitPane() override;
    void OnSearch();
    void OnClear();
    void OnResidence();
    void OnBusiness();
    bool IsFilling() const { return fill_ != nullptr; }
    // The criteria (field number, value) the boxes give now.
    std::vector<Kv::IndexPowerSearch::Criterion> BuildCriteria();

protected:
    // Every box of the pane: Enter in any of them runs the search.
    bool IsEnterField(const wxWindow& focus) const override;

private:
    struct Fill;

    void BindControls();
    void LimitPhoneBox(int id, unsigned length, int next);
    void SwitchKind(bool business);
    void FillFieldBox(Kv::DBTable* table, int number, int id);
    wxWindow* RecreateCombo(int id, bool asList);
    void LayOut();
    // Canada's street column: the street name at the left margin, the direction beside it.
    void PlaceStreetColumn(int right);
    void ScaleColumns(int right);
    void PlacePhoneRow();
    void FitToMargin(int right);
    void PlaceButtons(int right);
    Kv::DBTable* ChosenTable() const;
    bool Business() const;
    wxString Text(int id) const;
    void RunSearch(Kv::IndexPowerSearch& index);
    bool FindHits(Kv::IndexPowerSearch& index, std::vector<Kv::IndexHit>& hits);
    void Tell(const std::string& text);
    void StartFill(Kv::IndexPowerSearch& index, std::vector<Kv::IndexHit> hits);
    void FillStep();
    void AddRows(Fill& fill, MFC_Controls::ReverseListCtrl& list);
    // Repaints the list when rows from..to (the rows one step added) show in it.
    void RefreshFilledRows(MFC_Controls::ReverseListCtrl& list, std::size_t from, std::size_t to);
    bool FillStopped();
    // The end of a search: the flags, the progress bar, the Search button, the table.
    void EndSearch(Kv::IndexPowerSearch& index);

    KvView& view_;
    Kv::DBTable* residence_ = nullptr;
    Kv::DBTable* business_ = nullptr;
    // Why a table is missing when its database's schema could not be read.
    std::string residenceFailure_;
    std::string businessFailure_;
    Kv::ListingAbbreviations abbreviations_;
    std::string country_;
    int rightMargin_ = 0;
    // The controls' places in the template, and its width between the margins.
    std::vector<std::pair<int, wxRect>> templateRects_;
    int templateRoom_ = 1;
    std::unique_ptr<Fill> fill_;
};

}  // namespace Tabs::ReverseSearch
