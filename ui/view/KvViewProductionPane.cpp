// KvView: what the view's production functions and the page control's display-ad linking ask
// of the View tab's production pane, the outlines they draw, and the links of continuous URL
// mode filled on Escape.
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/view/KvView.h"

void KvView::ClearProductionPane() {
    if (tabs_) tabs_->ProductionClear();
}

void KvView::CheckAllProduction() {
    if (tabs_) tabs_->ProductionCheckAll();
}

void KvView::RefreshProductionPane() {
    if (tabs_) tabs_->ProductionNext();
}

std::string KvView::GetProductionPaneText() { return tabs_ ? tabs_->GetProductionReport() : std::string(); }

void KvView::RebuildViewPanes() {
    if (tabs_) tabs_->CreateSectionShades(history_.Live().sectionIndex);
}

void KvView::SetProductionChoice(std::int32_t page, std::int32_t ordinal) { production_.SetChoice(page, ordinal); }

void KvView::LayOutSinglePagesAnew() {
    forcedFacing_ = true;
    SetFacingPages(false);
    forcedFacing_ = false;
}

void KvView::OutlinePageRectangle(const v5r::Rect& rect, std::uint32_t rgb) {
    if (current_) current_->AddHighlightAt(rect, rgb, "", true);
}

void KvView::AddLinkAnnotation() {
    if (pdf_) pdf_->AddLinkAnnotation();
}
