// KvView: the idle step, whose production runs are ViewProduction's; the production tools going
// off, the book's production mode, and what the View tab's production pane asks of the view
// (its panes made anew, single pages laid out anew, the outlines it draws).
#include "book/Book.h"
#include "book/sections/Document.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/view/KvView.h"
#include "ui/view/ProductionModes.h"

// The idle step, run on the view's idle events; it does nothing while the tear-page tree
// deletes an item. The toolbar buttons' states and the Reverse Search tab's selected count
// follow what the view shows; then the production run production mode asks for. Returns 0.
int KvView::OnIdleStep() {
    if (app_.IsTearPagesBusy()) return 0;
    commands_.UpdateButtonStates();
    UpdateSelectedCount();
    production_.RunIdle();
    return 0;
}

// Production tools going off: display-ad linking gives back pages paired by their notes
// and single pages, continuous URL mode the book's link frames.
void KvView::EndProductionTools() {
    const ProductionModes& modes = app_.Production();
    if (modes.IsDisplayAdLinkingMode()) {
        if (sectionDocument_) sectionDocument_->SetSpreadMode(2);
        SetFacingPages(false);
        forcedFacing_ = false;
    }
    if (modes.IsContinuousUrlMode()) ApplyLinkStyle(false);
}

// The production mode the book's production record names (none when it names none); link
// and clean-up logging start on the first page of the production range.
void KvView::ApplyBookProductionMode() {
    if (!book_) return;
    // The names of modes 0 to 6 in the book's production record.
    constexpr const char* kModeNames[] = {
        "DISPLAY AD ASSOCIATION", "FINAL LINKS",     "RASTERIZE",     "DOUBLETRUCK ANNOTATION",
        "LINK LOGGING",           "CLEANUP LOGGING", "CLEANUP IMAGES"};
    const std::string name = book_->GetProductionMode();
    if (name.empty()) return;
    for (int mode = 0; mode < static_cast<int>(std::size(kModeNames)); ++mode) {
        if (name != kModeNames[mode]) continue;
        app_.SetProductionMode(mode, book_);
        if (mode != 4 && mode != 5) return;
        history_.BeginChange();
        SetPage(app_.Production().start);
        history_.EndChange();
        UpdateButtons();
        return;
    }
}

// Single pages shown and laid out anew, even when facing pages are already off.
void KvView::LayOutSinglePagesAnew() {
    forcedFacing_ = true;
    SetFacingPages(false);
    forcedFacing_ = false;
}
