// KvView: the reverse search's result list and listing data list, the count label beside them
// and the toolbar commands on the selected listings.
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <algorithm>

#include "ui/app/CDlgExport.h"
#include "ui/app/CDlgPrintSetDlg.h"
#include "ui/app/KvView.h"
#include "ui/app/ListingExport.h"
#include "ui/controls/BannerWnd.h"
#include "ui/controls/HtmlCtrl.h"
#include "ui/controls/PageCtrl.h"
#include "ui/controls/ReverseListCtrl.h"
#include "ui/controls/UiResources.h"

namespace {

// Stored as the live history entry's display kind while the result list is up.
constexpr std::int32_t kShowsResultList = 3;
constexpr int kChooseFirst = 237;
constexpr int kTooMany = 235;
constexpr std::size_t kMostExported = 1000;

void TellListingRule(wxWindow* parent, int text) {
    wxMessageDialog message(parent, UiResources::LoadText(text), wxTheApp->GetAppDisplayName(), wxOK);
    message.ShowModal();
}

}  // namespace

// The flags object comes first because both lists are built on it and so share its state. Both
// lists start hidden; ShowResultList reveals the result list when it is needed.
void KvView::CreateListingChildren() {
    listingFlags_ = std::make_unique<MFC_Controls::ListingFlags>();
    resultList_ = new MFC_Controls::ReverseListCtrl(this, kResultListId, *listingFlags_);
    dataList_ = new MFC_Controls::ReverseListCtrl(this, kDataListId, *listingFlags_);
    resultList_->SetDataList(dataList_);
    dataList_->SetUpDataColumns();
    resultList_->Hide();
    dataList_->Hide();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnExportListings(); }, kListingExport);
}

void KvView::SetResultCountText(const wxString& text) {
    countLabels_[0]->SetLabel(text);
}

wxString KvView::GetResultCountText() const { return countLabels_[0]->GetLabel(); }

void KvView::SetSearchProgress(int percent) {
    // Values above 100 are capped, so 130 is shown as 100; negative values are passed on
    // unchanged.
    banners_->SetProgressPos(std::min(percent, 100));
}

void KvView::EnableReversePaneControlA(bool enable) {
    // The button is looked up by id on each call, and nothing happens when it does not exist.
    if (wxWindow* button = FindWindow(kListingExport)) button->Enable(enable);
}

void KvView::EnableReversePaneControlB(bool enable) {
    if (wxWindow* button = FindWindow(kPrint)) button->Enable(enable);
}

void KvView::ShowResultList() {
    if (!resultList_) return;
    // Set before the visibility test, so a new live history entry is marked even when the list is
    // already showing.
    history_.Live().displayKind = kShowsResultList;
    if (resultList_->IsShown()) return;
    if (web_) web_->Hide();
    current_->Hide();
    // The list takes over the page control's rectangle. It must be sized before the columns are
    // set up, because they are fitted to its client width.
    resultList_->SetSize(current_->GetRect());
    resultList_->SetUpResultColumns(resultList_->GetClientSize().GetWidth());
    resultList_->Show();
}

void KvView::RestoreFocus() {
    if (resultList_ && resultList_->IsShown()) resultList_->SetFocus();
}

void KvView::ShowListingsForTab(ViewTabs::Kind kind) {
    if (kind == ViewTabs::kReverseSearch) {
        ShowResultList();
        return;
    }
    resultList_->Hide();
}

void KvView::OnExportListings() {
    const std::vector<long> rows = resultList_->GetSelectedRows();
    // Between 1 and 1000 rows may be exported: 1000 pass, 1001 bring the "too many" message, and
    // no selection brings the "choose first" one.
    if (rows.empty() || rows.size() > kMostExported) return TellListingRule(this, rows.empty() ? kChooseFirst : kTooMany);
    // Read once, so that the formatted lines and the dialog agree on the kind of listing.
    const bool business = listingFlags_->businessRows;
    std::vector<std::string> lines;
    for (long row : rows) lines.push_back(ListingExport::ListingLine(resultList_->GetRow(row), business));
    CDlgExport dialog(this, business);
    dialog.SetListings(lines);
    if (dialog.ShowModal() == CDlgExport::IDOK) UpdateControlStates();
    // Focus returns to the list whether the dialog was accepted or cancelled.
    RestoreFocus();
}

// Unlike the export, this sets no upper limit on the selection, and the dialog works on the list
// control itself, not on prepared lines. The list is repainted afterwards whatever the dialog's
// result.
void KvView::PrintListings() {
    if (resultList_->GetSelectedItemCount() == 0) return TellListingRule(this, kChooseFirst);
    CDlgPrintSetDlg dialog(this, *resultList_, listingFlags_->businessRows);
    if (dialog.DoModal() == CDlgPrintSetDlg::IDOK) UpdateControlStates();
    RestoreFocus();
    resultList_->Refresh();
}

void KvView::UpdateSelectedCount() {
    // The selected count matters only on the Reverse Search tab; the null tests let this run
    // before the list or the tabs exist.
    if (!resultList_ || !tabs_ || tabs_->KindAt(tabs_->GetCurSel()) != ViewTabs::kReverseSearch) return;
    const wxString count = wxString::FromUTF8(std::to_string(resultList_->GetSelectedItemCount()));
    // The label is rewritten only when its text differs, which spares needless redrawing on
    // repeated calls.
    if (countLabels_[1]->GetLabel() != count) countLabels_[1]->SetLabel(count);
}
