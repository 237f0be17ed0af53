// KvView: what the search panes ask around a chosen hit: the page-view report, the removal of
// the outlines drawn on the shown page, and whether that page is a spread.
#include "book/PageLocation.h"
#include "book/sections/PageViewLog.h"
#include "pdf/content/page/Page.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/view/KvView.h"

void KvView::ReportPageView(std::int32_t page, std::int32_t type, const std::string& heading,
                            const std::string& business, std::int32_t count) {
    Kv::PageViewLog log = pageViewSender_ ? Kv::PageViewLog(pageViewSender_) : Kv::PageViewLog();
    log.Send(page, type, heading, business, count);
}

void KvView::ClearPageOutlines() {
    if (current_) current_->ClearHighlights();
}

bool KvView::IsDoubleTruckShown() const {
    if (!current_) return false;
    Kv::Page* shown = current_->GetPage();
    return shown && shown->IsDoubleTruck();
}
