/*
 * Keeps one saved state for each tab kind and gives a tab back its place when it is selected.
 * Reset fills the states from the current one, Renumber refreshes their tab indexes alone, and
 * TakePlace copies a saved state, or part of it, into the caller's state and leaves the saved one
 * as it was.
 */
#include "ui/view/ViewTabStates.h"

#include <filesystem>

namespace {

constexpr double kNoZoomChosen = -4.0;

}  // namespace

void ViewTabStates::Reset(const Kv::KvStateItem& current, const ViewTabs& tabs,
                          const std::string& programFolder) {
    Kv::KvStateItem fresh = current;
    fresh.pageIndex = kSectionCover;
    fresh.zoom = kNoZoomChosen;
    fresh.pointX = fresh.pointY = fresh.scrollX = fresh.scrollY = 0;
    const std::filesystem::path folder(programFolder);
    for (int kind = 0; kind < ViewTabs::kKindCount; ++kind) {
        Kv::KvStateItem& state = states_[static_cast<std::size_t>(kind)];
        state = fresh;
        // An absent tab's index is -1 and is stored as such until Renumber finds the tab.
        state.tabIndex = tabs.IndexOf(static_cast<ViewTabs::Kind>(kind));
        state.displayKind = kind == ViewTabs::kReverseSearch ? kShowsResultList : kShowsPage;
        state.text.clear();
    }
    // These two follow the loop, which would otherwise clear their text and set them to show a
    // page.
    states_[ViewTabs::kDirectories].displayKind = kShowsWebPage;
    states_[ViewTabs::kDirectories].text = (folder / "xtr" / "mapus.htm").string();
    states_[ViewTabs::kTearPages].displayKind = kShowsWebPage;
    states_[ViewTabs::kTearPages].text = (folder / "xtr" / "tearpage.htm").string();
}

void ViewTabStates::Renumber(const ViewTabs& tabs) {
    for (int kind = 0; kind < ViewTabs::kKindCount; ++kind) {
        states_[static_cast<std::size_t>(kind)].tabIndex =
            tabs.IndexOf(static_cast<ViewTabs::Kind>(kind));
    }
}

void ViewTabStates::TakePlace(ViewTabs::Kind kind, Kv::KvStateItem& target) const {
    const Kv::KvStateItem& saved = states_[kind];
    const bool bookTab =
        kind == ViewTabs::kView || kind == ViewTabs::kCatalog || kind == ViewTabs::kTextBook;
    const bool tearPage = kind == ViewTabs::kTearPages && saved.displayKind == kShowsPage;
    if ((bookTab || tearPage) && saved.pageIndex >= 0) {
        // Taking the saved state whole would lose the target's text, so a book tab puts it back;
        // Tear Pages takes the saved text too.
        const std::string text = target.text;
        target = saved;
        if (bookTab) target.text = text;
        return;
    }
    if (bookTab) {
        // A book tab entered from a web page shows the book's page again.
        target.displayKind = kShowsPage;
    } else if (kind == ViewTabs::kDirectories || kind == ViewTabs::kTearPages) {
        target.displayKind = saved.displayKind;
        target.text = saved.text;
    }
}
