/*
 * Makes the picture buttons that lead to a section's smart bookmarks, and the divider under them.
 * A tab page first asks FindLocation for the target and FindButtonBitmaps for the pictures, and
 * calls Make and SetLocation only when both succeed. A click then passes the stored location to
 * the view.
 */
#include "ui/tabs/catalog/ShadeBtnForSmartBookmark.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "book/sections/Index.h"
#include "ui/controls/UiResources.h"
#include "ui/tabs/search/SearchGuard.h"
#include "ui/view/ViewServices.h"

namespace Tabs::Catalog {

namespace {

// The string that lists the bitmap pairs by label.
constexpr int kButtonList = 286;
constexpr int kTextColour = 176;
constexpr int kDividerBitmap = 389;

}  // namespace

ShadeBtnForSmartBookmark::ShadeBtnForSmartBookmark(wxWindow* parent,
                                                   MFC_Controls::ViewServices& view, wxWindowID id,
                                                   const wxPoint& pos, const wxSize& size)
    : SkinShadeCtrl(parent, id, wxString(), pos, size, kPush), view_(view) {}

ShadeBtnForSmartBookmark* ShadeBtnForSmartBookmark::Make(wxWindow* parent,
                                                         MFC_Controls::ViewServices& view,
                                                         wxWindowID id, int first, int second) {
    // The button is a child window of the parent, which destroys it at the latest; the tab pages
    // delete theirs sooner, when they rebuild.
    auto* button = new ShadeBtnForSmartBookmark(parent, view, id, wxDefaultPosition, wxDefaultSize);
    button->SetTextColor(UiResources::LoadColor(kTextColour));
    // The second bitmap fills three of the four picture places, so the button has two looks in
    // all.
    button->SetBitmaps(first, second, second, second, 0, 0, 0, 0, false, 0, true);
    return button;
}

ShadeBtnForSmartBookmark* ShadeBtnForSmartBookmark::MakeDivider(wxWindow* parent,
                                                                MFC_Controls::ViewServices& view,
                                                                wxWindowID id) {
    return Make(parent, view, id, kDividerBitmap, kDividerBitmap);
}

// For "2|Index,10,11|Map,20,21" and the label "Map", count is 2 and the first entry starts at 2.
// "Index" does not match, so start moves on to 14, where "Map,20,21" gives first 20 and second 21.
// Labels compare exactly, case included.
bool ShadeBtnForSmartBookmark::FindButtonBitmaps(const std::string& label, int& first,
                                                 int& second) {
    const std::string list = UiResources::LoadString(kButtonList);
    const std::size_t bar = list.find('|');
    if (bar == std::string::npos) return false;
    // The count bounds the entries looked at, even if more follow. Text that is no number reads as
    // 0 and finds nothing.
    int count = std::atoi(list.substr(0, bar).c_str());
    std::size_t start = bar + 1;
    for (; count > 0 && start <= list.size(); --count) {
        // The last entry has no bar after it and ends with the string; start then passes the size
        // and ends the loop.
        const std::size_t end = std::min(list.find('|', start), list.size());
        const std::string entry = list.substr(start, end - start);
        start = end + 1;
        const std::size_t comma = entry.find(',');
        if (comma == std::string::npos || entry.substr(0, comma) != label) continue;
        const std::size_t comma2 = entry.find(',', comma + 1);
        // A matching entry with a single id ends the search, and the caller's numbers stay
        // untouched.
        if (comma2 == std::string::npos) return false;
        first = std::atoi(entry.substr(comma + 1, comma2 - comma - 1).c_str());
        second = std::atoi(entry.substr(comma2 + 1).c_str());
        return true;
    }
    return false;
}

bool ShadeBtnForSmartBookmark::FindLocation(Kv::Section& section,
                                            const Kv::Section::SmartBookmark& entry,
                                            Kv::PageLocation& location) {
    // The entry's number is the role of the index to search.
    Kv::Index* index = section.FindIndexByRole(entry.number);
    if (!index) return false;
    // A damaged index is told and its bookmark gets no button.
    bool found = false;
    // The result goes out through found, which stays false if the lookup breaks off before a
    // target is read.
    SearchGuard::Look([&] {
        std::string key = entry.text;
        const std::vector<Kv::IndexHit> hits = index->FindMatches(key, nullptr, nullptr);
        if (hits.empty()) return;
        location = index->GetHitTarget(hits.front());
        found = true;
    });
    return found;
}

void ShadeBtnForSmartBookmark::SetLocation(const Kv::PageLocation& location) {
    location_ = location;
    set_ = true;
}

void ShadeBtnForSmartBookmark::OnClicked() {
    // The divider never gets a location, so a click on it ends here.
    if (set_) view_.GoToLocation(location_);
}

}  // namespace Tabs::Catalog
