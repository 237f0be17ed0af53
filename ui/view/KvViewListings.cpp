// KvView: the reverse search's lists (ViewListings) in the page area, the count label beside
// them and the toolbar commands on the selected listings.

#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/lists/ReverseListCtrl.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/view/KvView.h"

void KvView::CreateListingChildren() {
    listings_ = std::make_unique<ViewListings>(this, *toolbar_, *banners_);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnExportListings(); }, kListingExport);
}

// The result list in the page area (view kind 3).
void KvView::ShowResultList() {
    if (!listings_) return;
    history_.Live().displayKind = kShowsResultList;
    if (listings_->IsShown()) return;
    if (web_) web_->Hide();
    current_->Hide();
    listings_->ShowAt(current_->GetRect());
}

void KvView::ShowListingsForTab(ViewTabs::Kind kind) {
    if (kind == ViewTabs::kReverseSearch) {
        ShowResultList();
        return;
    }
    listings_->Hide();
}

void KvView::OnExportListings() {
    const ViewListings::Outcome outcome = listings_->ExportSelected();
    if (outcome == ViewListings::Outcome::kRefused) return;
    if (outcome == ViewListings::Outcome::kConfirmed) UpdateControlStates();
    listings_->FocusResults();
}

void KvView::PrintListings() {
    const ViewListings::Outcome outcome = listings_->PrintSelected();
    if (outcome == ViewListings::Outcome::kRefused) return;
    if (outcome == ViewListings::Outcome::kConfirmed) UpdateControlStates();
    listings_->FocusResults();
    listings_->GetResultList()->Refresh();
}

void KvView::FocusResultsOnReverseSearch() {
    if (!listings_ || !tabs_ || tabs_->KindAt(tabs_->GetCurSel()) != ViewTabs::kReverseSearch)
        return;
    listings_->FocusResults();
}

// On the Reverse Search tab: the selected-count label beside button 1037.
void KvView::UpdateSelectedCount() {
    if (!listings_ || !tabs_ || tabs_->KindAt(tabs_->GetCurSel()) != ViewTabs::kReverseSearch)
        return;
    const std::string count = std::to_string(listings_->SelectedCount());
    if (toolbar_->GetCountLabel(1)->GetText() != count) toolbar_->GetCountLabel(1)->SetText(count);
}
