/*
 * Works out, before a tree item is removed, which tear page the main view should reopen. For
 * compares the shown place with the removed one at the removal's level and steps the matching
 * index back, then checks the result from presentation down to page. An index of -1 there means
 * the list loses its only item, so a neighbour is looked for one level up.
 */
#include "ui/tabs/tearpages/TearPageViewAdjustment.h"

#include "book/Archive.h"
#include "book/Book.h"
#include "book/sections/SectionPDF.h"

namespace Tabs::TearPages {

namespace {

// An item left empty stays in its list: its neighbour is the one before, else the one after;
// -1 when there is none.
int Neighbour(int index, int count) {
    // Nothing shifts here, since the emptied item keeps its slot: of three items, index 2 gives 1
    // and index 0 gives 1.
    if (index > 0) return index - 1;
    return count > 1 ? 1 : -1;
}

int BookCount(TearPageModel& model) {
    return static_cast<int>(model.Catalogue().GetBookCount());
}

// The shown presentation keeps no brochure: a neighbouring presentation is shown.
TearPageViewAdjustment OtherPresentation(TearPageModel& model, const TearPagePlace& shown) {
    const int next = Neighbour(shown.presentation, BookCount(model));
    if (next < 0) return {TearPageViewAdjustment::kNothingLeft, shown};
    return {TearPageViewAdjustment::kPresentationGone, {0, next, 0, 0}};
}

}  // namespace

int TearPageViewAdjustment::StepBack(int index, int count) {
    if (index != 0) return index - 1;
    // The count still includes the item about to go, so 1 means nothing remains; otherwise the
    // next item slides into index 0.
    return count == 1 ? -1 : 0;
}

TearPageViewAdjustment TearPageViewAdjustment::For(TearPageModel& model,
                                                   const TearPagePlace& shown,
                                                   const TearPagePlace& removed) {
    TearPageViewAdjustment result;
    result.reopen = shown;
    TearPagePlace& to = result.reopen;
    const bool samePresentation = shown.presentation == removed.presentation;
    // Removing presentation 0 while 2 is shown gives index 1 and code 0, the same book one place
    // earlier. Removing 2 itself also gives 1, but with kPresentationGone and the first brochure
    // and page.
    if (removed.level == 0 && shown.presentation >= removed.presentation) {
        to.presentation = StepBack(shown.presentation, BookCount(model));
        result.code = samePresentation ? kPresentationGone : 0;
        if (samePresentation) to.brochure = to.page = 0;
    } else if (removed.level == 1 && samePresentation && shown.brochure >= removed.brochure) {
        Kv::Book* book = model.Presentation(shown.presentation);
        result.code = 1;
        to.brochure = StepBack(shown.brochure, book ? TearPageModel::BrochureCount(*book) : 0);
        if (shown.brochure == removed.brochure) to.page = 0;
    } else if (removed.level == 2 && samePresentation && shown.brochure == removed.brochure &&
               shown.page >= removed.page) {
        Kv::SectionPDF* brochure = model.Brochure(shown.presentation, shown.brochure);
        result.code = 2;
        to.page = StepBack(shown.page,
                           brochure ? static_cast<int>(TearPageModel::PageNames(*brochure).size())
                                    : 0);
    }
    if (to.presentation < 0) return {kNothingLeft, to};
    if (to.brochure < 0) return OtherPresentation(model, shown);
    if (to.page < 0) {
        // The shown brochure keeps no page: a neighbouring brochure is shown.
        Kv::Book* book = model.Presentation(shown.presentation);
        // Removing a page shifts no brochure, so the neighbour's index is used as it stands.
        const int next =
            Neighbour(shown.brochure, book ? TearPageModel::BrochureCount(*book) : 0);
        if (next < 0) return OtherPresentation(model, shown);
        return {1, {0, shown.presentation, next, 0}};
    }
    return result;
}

}  // namespace Tabs::TearPages
