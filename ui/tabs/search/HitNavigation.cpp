/*
 * Takes the view to a hit's page and outlines it there. The move and the outlining are split: the
 * outlining sits in a callback handed to the view, which may run it after the call has returned.
 */
#include "ui/tabs/search/HitNavigation.h"

#include "book/KvStateHistory.h"
#include "book/PageLocation.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/view/KvView.h"

namespace Tabs {

namespace {

std::uint32_t OutlineColourRef() {
    const wxColour colour = UiResources::LoadColor(HitNavigation::kOutlineColour);
    // Packs red into the lowest byte, then green, then blue: 255, 128, 0 gives 0x0080FF.
    return static_cast<std::uint32_t>(colour.Red()) |
           static_cast<std::uint32_t>(colour.Green()) << 8 |
           static_cast<std::uint32_t>(colour.Blue()) << 16;
}

}  // namespace

void HitNavigation::Report(KvView& view, const Kv::PageLocation& location,
                           const PageViewReport& report) {
    view.GetPageViews().Report(location.GetPageIndex(), report.type, report.heading,
                               report.business, report.count);
}

void HitNavigation::GoTo(KvView& view, const Kv::PageLocation& location,
                         const PageViewReport& report) {
    Report(view, location, report);
    GoToGroup(view, {location});
}

void HitNavigation::GoToGroup(KvView& view, const std::vector<Kv::PageLocation>& group,
                              std::function<void()> shown) {
    // Only the first location decides the page, so when it is empty nothing moves and shown never
    // runs.
    if (group.empty() || group.front().IsEmpty()) return;
    Kv::KvStateHistory& history = view.GetHistory();
    history.BeginChange();
    // A page of an online section may be read first: the outlines go on once it shows. The
    // view outlives its loader's reads.
    view.GoToLocation(group.front(), [&view, group, shown = std::move(shown)] {
        // Old outlines go before the new ones are drawn, and shown comes last so that outlines it
        // adds are not cleared.
        view.ClearPageOutlines();
        if (auto* page = view.GetPageControl()) page->RefreshCaretWord();
        Outline(view, group);
        if (shown) shown();
    });
    history.EndChange();
}

void HitNavigation::Outline(KvView& view, const std::vector<Kv::PageLocation>& group) {
    const std::uint32_t colour = OutlineColourRef();
    for (const Kv::PageLocation& location : group) view.OutlineLocation(location, colour);
}

}  // namespace Tabs
