// KvView: what the search panes ask for a chosen hit: the page-view report and the outlines
// of the hit's rectangles on the shown page.
#include "book/PageLocation.h"
#include "pdf/content/page/Page.h"
#include "book/sections/PageViewLog.h"
#include "ui/app/KvView.h"
#include "ui/controls/PageCtrl.h"

void KvView::ReportPageView(std::int32_t page, std::int32_t type, const std::string& heading,
                            const std::string& business, std::int32_t count) {
    Kv::PageViewLog log = pageViewSender_ ? Kv::PageViewLog(pageViewSender_) : Kv::PageViewLog();
    log.Send(page, type, heading, business, count);
}

void KvView::OutlineLocation(const Kv::PageLocation& location, std::uint32_t colour) {
    if (!current_ || location.IsEmpty()) return;
    Kv::Page* shown = current_->GetPage();
    if (!shown) return;
    // Only a double truck compares page indexes: there the shown page stands for two, and a
    // location whose index differs from the shown page's is taken to lie on the right-hand one. On
    // a single page the rectangles are used as they are.
    const bool rightHalf = shown->IsDoubleTruck() && location.GetPageIndex() != shown->GetPageIndex();
    for (v5r::Rect rect : location.GetRectangles()) {
        if (rightHalf) {
            // Only the corner is converted; width and height stay, so a right-hand rectangle is
            // shifted and never scaled. The loop works on a copy, so the location itself does not
            // change.
            const v5r::Point corner = current_->RightPageToSpreadPoint(rect.x, rect.y);
            rect.x = corner.x;
            rect.y = corner.y;
        }
        current_->AddHighlightAt(rect, colour, std::string(), true);
    }
}

void KvView::ClearPageOutlines() {
    if (current_) current_->ClearHighlights();
}

bool KvView::IsDoubleTruckShown() const {
    if (!current_) return false;
    Kv::Page* shown = current_->GetPage();
    return shown && shown->IsDoubleTruck();
}
