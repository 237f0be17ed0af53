#pragma once
// The brochure tree's items as a test reads them.

#include <string>

#include "ui/tabs/tearpages/TPTreeCtrl.h"

namespace varolis::testing {

// The tree's items as lines of their text, indented by two blanks a level.
std::string TreeText(const Tabs::TearPages::TPTreeCtrl& tree);
// The first item whose text is the text, depth first; 0 when there is none.
MFC_Controls::HTREEITEM FindTreeItem(const Tabs::TearPages::TPTreeCtrl& tree,
                                     const std::string& text);

}  // namespace varolis::testing
