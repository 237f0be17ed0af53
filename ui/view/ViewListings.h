#pragma once
// The reverse search's lists in the main view: the result list shown in the page area on the
// Reverse Search tab, the hidden listing data list behind it, the flags they share, and what
// is done with the selected listings (exported to a delimited file, printed).

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>

class ViewToolbar;
class wxWindow;
namespace MFC_Controls {
class BannerWnd;
class ReverseListCtrl;
struct ListingFlags;
}  // namespace MFC_Controls

class ViewListings {
public:
    static constexpr int kResultListId = 1109;
    static constexpr int kDataListId = 1043;

    // Makes both lists, hidden, as children of the view, whose toolbar holds the count label
    // and whose banner strip shows a search's progress.
    ViewListings(wxWindow* view, ViewToolbar& toolbar, MFC_Controls::BannerWnd& banners);
    ~ViewListings();
    ViewListings(const ViewListings&) = delete;
    ViewListings& operator=(const ViewListings&) = delete;

    MFC_Controls::ReverseListCtrl* GetResultList() const { return resultList_; }
    MFC_Controls::ReverseListCtrl* GetDataList() const { return dataList_; }
    MFC_Controls::ListingFlags& GetFlags() { return *flags_; }

    // Shows the result list over the area with its columns laid out for its width.
    void ShowAt(const wxRect& area);
    void Hide();
    bool IsShown() const;
    // Where the page area is; the result list takes it whether shown or not.
    void Place(const wxRect& area);
    // The focus to the result list while it shows.
    void FocusResults();
    long SelectedCount() const;

    // What the Reverse Search pane shows while it fills the result list: the row count beside
    // the listing buttons and the banner strip's progress bar (at most 100).
    void SetResultCountText(const wxString& text);
    wxString GetResultCountText() const;
    void SetSearchProgress(int percent);
    // The export and print buttons, which act on the selected listings.
    void EnableSelectionCommands(bool enable);
    // What became of a command on the selected listings: refused (the user was told that none
    // or too many are selected), its dialog cancelled, or confirmed.
    enum class Outcome { kRefused, kCancelled, kConfirmed };
    // The selected listings to a delimited file, or printed as labels or a report list.
    Outcome ExportSelected();
    Outcome PrintSelected();

private:
    wxWindow* view_;
    ViewToolbar& toolbar_;
    MFC_Controls::BannerWnd& banners_;
    std::unique_ptr<MFC_Controls::ListingFlags> flags_;
    MFC_Controls::ReverseListCtrl* resultList_ = nullptr;
    MFC_Controls::ReverseListCtrl* dataList_ = nullptr;
};
