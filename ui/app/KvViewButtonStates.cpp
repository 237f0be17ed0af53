// KvView: which toolbar buttons can be clicked. One function decides every button's enabled
// state from what the view shows; the idle step runs it on each idle pass and the view's moves
// run it at once, so a button never waits for the next pass to follow the page.
#include <wx/textctrl.h>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/Document.h"
#include "book/sections/Image.h"
#include "pdf/content/page/Page.h"
#include "support/core/Ascii.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvView.h"
#include "ui/controls/PageCtrl.h"
#include "ui/controls/ReverseListCtrl.h"
#include "ui/controls/SkinButtonCtrl.h"
#include "ui/controls/UiResources.h"

namespace {

constexpr int kPageExportSwitch = 271;

}  // namespace

void KvView::UpdateButtonStates() {
    UpdatePageButtons();
    UpdateZoomButtons();
    UpdatePageExportButton();
    UpdateListingButtons();
    GetButton(kBack)->Enable(history_.GetCurrentIndex() > 0);
    GetButton(kForward)->Enable(history_.GetCurrentIndex() + 1 < history_.GetCount());
}

bool KvView::IsCoverShown() {
    const Kv::KvStateItem& live = history_.Live();
    if (live.pageIndex >= 0) return false;
    return live.displayKind != kShowsWebPage || coverInWebControl_;
}

// A cover leads on to the pages; on a page the buttons stop at the section's ends; a web page
// has no pages to turn.
void KvView::UpdatePageButtons() {
    if (!book_ || book_->GetSectionCount() == 0 || !sectionDocument_) return;
    bool previous = false;
    bool box = false;
    bool next = false;
    if (IsCoverShown()) {
        box = next = true;
    } else if (history_.Live().displayKind != kShowsWebPage) {
        Kv::Page* shown = current_->GetPage();
        const std::int32_t index = shown ? shown->GetPageIndex() : shownPage_;
        previous = index > 0;
        box = true;
        next = NextPageIndex() < sectionDocument_->GetPageCount();
    }
    GetButton(kPreviousPage)->Enable(previous);
    pageBox_->Enable(box);
    GetButton(kNextPage)->Enable(next);
}

void KvView::UpdateZoomButtons() {
    const bool shown = current_ && current_->IsShown();
    for (int id : {kFacing, kFitPage, kFitWidth, kOptimal}) GetButton(id)->Enable(shown);
    const double zoom = history_.Live().zoom;
    GetButton(kZoomIn)->Enable(shown && zoom < kMaxScale);
    GetButton(kZoomOut)->Enable(shown && (zoom == kFitWidthZoom || zoom == kOptimalZoom ||
                                          zoom > current_->GetFitPageScale()));
}

// A page can always be exported; a cover only when the book's cover is a PDF.
void KvView::UpdatePageExportButton() {
    if (v5r::AsciiUpperCopy(UiResources::LoadString(kPageExportSwitch)) == "OFF") return;
    bool enable = history_.Live().displayKind == kShowsPage;
    if (IsCoverShown()) {
        const std::shared_ptr<Kv::BookImages> images = book_ ? book_->GetImages() : nullptr;
        enable = images && images->cover && images->cover->GetKind() == Kv::Image::kPdfCover;
    }
    GetButton(kPageExport)->Enable(enable);
}

// On the Reverse Search tab print and export act on the chosen listings; elsewhere print
// prints the page.
void KvView::UpdateListingButtons() {
    const bool reverseSearch = tabs_ && tabs_->KindAt(tabs_->GetCurSel()) == ViewTabs::kReverseSearch;
    if (!reverseSearch || !resultList_) {
        GetButton(kPrint)->Enable();
        return;
    }
    const bool chosen = resultList_->GetSelectedItemCount() > 0;
    EnableReversePaneControlA(chosen);
    EnableReversePaneControlB(chosen);
}
