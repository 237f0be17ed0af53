// KvView: which toolbar buttons can be clicked. One function decides every button's enabled
// state from what the view shows; the idle step runs it on each idle pass and the view's moves
// run it at once, so a button never waits for the next pass to follow the page.
#include <wx/textctrl.h>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/Document.h"
#include "book/sections/Image.h"
#include "pdf/content/page/Page.h"
#include "ui/controls/lists/ReverseListCtrl.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

// Every toolbar button's enabled state (KvViewButtonStates.cpp), decided here alone: the
// page buttons and page box, the zoom group while the page control shows, the page export
// button, print and listing export, back and forward.
void KvView::UpdateButtonStates() {
    UpdatePageButtons();
    for (int id : {kFacing, kFitPage, kFitWidth, kOptimal, kZoomIn, kZoomOut, kBack, kForward})
        GetButton(id)->Enable(IsCommandEnabled(id));
    UpdatePageExportButton();
    UpdateListingButtons();
}

bool KvView::IsCoverShown() {
    const Kv::KvStateItem& live = history_.Live();
    if (live.pageIndex >= 0) return false;
    return live.displayKind != kShowsWebPage || coverInWebControl_;
}

// A cover leads on to the pages; on a page the buttons stop at the section's ends; a web page
// has no pages to turn.
KvView::PageTurns KvView::GetPageTurns() {
    PageTurns turns;
    if (!book_ || book_->GetSectionCount() == 0 || !sectionDocument_) return turns;
    if (IsCoverShown()) {
        turns.box = turns.next = true;
    } else if (history_.Live().displayKind != kShowsWebPage) {
        Kv::Page* shown = current_->GetPage();
        const std::int32_t index = shown ? shown->GetPageIndex() : shownPage_;
        turns.previous = index > 0;
        turns.box = true;
        turns.next = NextPageIndex() < sectionDocument_->GetPageCount();
    }
    return turns;
}

void KvView::UpdatePageButtons() {
    if (!book_ || book_->GetSectionCount() == 0 || !sectionDocument_) return;
    const PageTurns turns = GetPageTurns();
    GetButton(kPreviousPage)->Enable(turns.previous);
    pageBox_->Enable(turns.box);
    GetButton(kNextPage)->Enable(turns.next);
}

// A page can always be exported; a cover only when the book's cover is a PDF.
bool KvView::CanExportPage() {
    if (IsCoverShown()) {
        const std::shared_ptr<Kv::BookImages> images = book_ ? book_->GetImages() : nullptr;
        return images && images->cover && images->cover->GetKind() == Kv::Image::kPdfCover;
    }
    return history_.Live().displayKind == kShowsPage;
}

void KvView::UpdatePageExportButton() {
    GetButton(kPageExport)->Enable(IsCommandEnabled(kPageExport));
}

// On the Reverse Search tab print and export act on the chosen listings; elsewhere print
// prints the page.
void KvView::UpdateListingButtons() {
    const bool reverseSearch =
        tabs_ && tabs_->KindAt(tabs_->GetCurSel()) == ViewTabs::kReverseSearch;
    if (!reverseSearch || !listings_) {
        GetButton(kPrint)->Enable();
        return;
    }
    const bool chosen = listings_->SelectedCount() > 0;
    EnableReversePaneControlA(chosen);
    EnableReversePaneControlB(chosen);
}
