#pragma once
// One row of a tab page's pane table: when the pane is made, how it is made (handed the view),
// its header's bitmaps and caption, and how it takes the open index.

#include <array>
#include <functional>

#include "ui/tabs/view/ViewSectionFacts.h"

class KvView;

namespace MFC_Controls {
class SkinShadePage;
}

namespace Tabs {

struct PaneRow {
    // Always; while none is chosen or when string 193 names it; only when it is named.
    enum class Opens { kAlways, kUnsetOrNamed, kNamed };
    // What the page remembers of the row's pane.
    enum class Role { kPlain, kNotes, kProduction };

    bool (View::ViewSectionFacts::*when)() const;
    std::function<MFC_Controls::SkinShadePage*(KvView& view)> make;
    std::array<int, 4> bitmaps;
    int caption;
    Opens opens;
    const char* name;
    Role role = Role::kPlain;
};

// The maker of a row whose pane is made from the view alone.
template <class Pane>
MFC_Controls::SkinShadePage* MakePane(KvView& view) {
    return new Pane(view);
}

}  // namespace Tabs
