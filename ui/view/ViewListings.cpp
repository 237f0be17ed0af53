/*
 * Runs the reverse search's two lists and the commands on the rows selected in the result list.
 * The constructor builds both lists hidden, over one shared set of flags, and links the data list
 * to the result list; after that, showing, sizing, focus and selection go to the result list
 * alone. Export and print first check the selection, then run a modal dialog and turn its answer
 * into an Outcome.
 */
#include "ui/view/ViewListings.h"

#include <wx/msgdlg.h>

#include <algorithm>

#include "ui/controls/UiResources.h"
#include "ui/controls/lists/ReverseListCtrl.h"
#include "ui/controls/skin/BannerWnd.h"
#include "ui/controls/skin/KvLabel.h"
#include "ui/dialogs/CDlgExport.h"
#include "ui/dialogs/CDlgPrintSetDlg.h"
#include "ui/listings/ListingExport.h"
#include "ui/view/ViewIds.h"
#include "ui/view/ViewToolbar.h"

namespace {

constexpr int kChooseFirst = 237;
constexpr int kTooMany = 235;
constexpr std::size_t kMostExported = 1000;

void TellListingRule(wxWindow* parent, int text) {
    wxMessageDialog message(parent, UiResources::LoadText(text), wxTheApp->GetAppDisplayName(),
                            wxOK);
    message.ShowModal();
}

}  // namespace

ViewListings::ViewListings(wxWindow* view, ViewToolbar& toolbar, MFC_Controls::BannerWnd& banners)
    : view_(view),
      toolbar_(toolbar),
      banners_(banners),
      flags_(std::make_unique<MFC_Controls::ListingFlags>()) {
    resultList_ = new MFC_Controls::ReverseListCtrl(view, kResultListId, *flags_);
    dataList_ = new MFC_Controls::ReverseListCtrl(view, kDataListId, *flags_);
    resultList_->SetDataList(dataList_);
    dataList_->SetUpDataColumns();
    resultList_->Hide();
    dataList_->Hide();
}

// Defined here, where ListingFlags is a complete type, as the unique_ptr needs to delete it; the
// lists are child windows, which the view destroys.
ViewListings::~ViewListings() = default;

// The row-count label is the toolbar's first count label.
void ViewListings::SetResultCountText(const wxString& text) {
    toolbar_.GetCountLabel(0)->SetText(text.utf8_string());
}

wxString ViewListings::GetResultCountText() const {
    return wxString::FromUTF8(toolbar_.GetCountLabel(0)->GetText());
}

// A percent of 130 is passed on as 100; a negative one goes through unchanged.
void ViewListings::SetSearchProgress(int percent) {
    banners_.SetProgressPos(std::min(percent, 100));
}

void ViewListings::EnableSelectionCommands(bool enable) {
    for (const int id : {ViewIds::kListingExport, ViewIds::kPrint}) {
        if (wxWindow* button = view_->FindWindow(id)) button->Enable(enable);
    }
}

void ViewListings::ShowAt(const wxRect& area) {
    resultList_->SetSize(area);
    // The size has to be set before this, since the columns are laid out from the client width it
    // leaves.
    resultList_->SetUpResultColumns(resultList_->GetClientSize().GetWidth());
    resultList_->Show();
}

void ViewListings::Hide() { resultList_->Hide(); }

bool ViewListings::IsShown() const { return resultList_->IsShown(); }

void ViewListings::Place(const wxRect& area) { resultList_->SetSize(area); }

void ViewListings::FocusResults() {
    if (resultList_->IsShown()) resultList_->SetFocus();
}

long ViewListings::SelectedCount() const { return resultList_->GetSelectedItemCount(); }

ViewListings::Outcome ViewListings::ExportSelected() {
    const std::vector<long> rows = resultList_->GetSelectedRows();
    // Exactly 1000 rows pass and 1001 are refused; the empty test also picks which message is
    // told.
    if (rows.empty() || rows.size() > kMostExported) {
        TellListingRule(view_, rows.empty() ? kChooseFirst : kTooMany);
        return Outcome::kRefused;
    }
    // Read once, so that the lines and the dialog agree on the kind of listing.
    const bool business = flags_->businessRows;
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (long row : rows)
        lines.push_back(ListingExport::ListingLine(resultList_->GetRow(row), business));
    CDlgExport dialog(view_, business);
    dialog.SetListings(lines);
    return dialog.ShowModal() == CDlgExport::IDOK ? Outcome::kConfirmed : Outcome::kCancelled;
}

// Unlike the export this has no upper limit, and the dialog gets the list itself rather than lines
// made beforehand.
ViewListings::Outcome ViewListings::PrintSelected() {
    if (resultList_->GetSelectedItemCount() == 0) {
        TellListingRule(view_, kChooseFirst);
        return Outcome::kRefused;
    }
    CDlgPrintSetDlg dialog(view_, *resultList_, flags_->businessRows);
    return dialog.DoModal() == CDlgPrintSetDlg::IDOK ? Outcome::kConfirmed : Outcome::kCancelled;
}
