// KvView: the idle step, whose production runs are ViewProduction's; the production tools going
// off, the book's production mode, and what the View tab's production pane asks of the view
// (its panes made anew, single pages laid out anew, the outlines it draws).
#include "book/Book.h"
#include "book/sections/Document.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/view/KvView.h"
#include "ui/view/ProductionModes.h"

int KvView::OnIdleStep() {
    if (app_.IsTearPagesBusy()) return 0;
    commands_.UpdateButtonStates();
    UpdateSelectedCount();
    production_.RunIdle();
    return 0;
}

void KvView::EndProductionTools() {
    const ProductionModes& modes = app_.Production();
    if (modes.IsDisplayAdLinkingMode()) {
        if (sectionDocument_) sectionDocument_->SetSpreadMode(2);
        SetFacingPages(false);
        forcedFacing_ = false;
    }
    if (modes.IsContinuousUrlMode()) ApplyLinkStyle(false);
}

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

void KvView::RebuildViewPanes() {
    if (tabs_) tabs_->CreateSectionShades(history_.Live().sectionIndex);
}

void KvView::LayOutSinglePagesAnew() {
    forcedFacing_ = true;
    SetFacingPages(false);
    forcedFacing_ = false;
}

void KvView::OutlinePageRectangle(const v5r::Rect& rect, std::uint32_t rgb) {
    if (current_) current_->AddHighlightAt(rect, rgb, "", true);
}
