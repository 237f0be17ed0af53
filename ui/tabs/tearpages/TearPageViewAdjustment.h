#pragma once
// Where the main view goes when the tear-pages tree removes an item. The view shows one tear
// page; removing it, or an item before it in its presentation or the catalogue, shifts or ends
// what the view names. The adjustment says whether the view is touched at all and, when it is,
// the tear page to reopen once the item is gone.

#include "ui/tabs/tearpages/TearPageModel.h"

namespace Tabs::TearPages {

struct TearPageViewAdjustment {
    // The view is not touched.
    static constexpr int kUntouched = -1;
    // The view's presentation goes: the view reopens another and also shows the help page.
    static constexpr int kPresentationGone = -2;
    // No presentation is left to show: the view leaves the tear pages for the help page.
    static constexpr int kNothingLeft = -3;
    // Otherwise the level of the removal that moved the view: 0, 1 or 2.

    // The index after removing the one at index from count: the one before; the first stays
    // first unless it was the only one (-1).
    static int StepBack(int index, int count);

    // shown is the view's tear page (its level unused), removed the item about to go; the
    // model still holds it. A removal that leaves the shown brochure without pages moves the
    // view to a neighbouring brochure, one that leaves its presentation without brochures to
    // a neighbouring presentation.
    static TearPageViewAdjustment For(TearPageModel& model, const TearPagePlace& shown,
                                      const TearPagePlace& removed);

    int code = kUntouched;
    // The tear page to reopen, by the indexes it has after the removal.
    TearPagePlace reopen;
};

}  // namespace Tabs::TearPages
