// TabPage: stacking the panes of a pane table.
#include "ui/controls/UiResources.h"
#include "ui/tabs/PaneRow.h"
#include "ui/tabs/TabPage.h"

namespace MFC_Controls {

namespace {

constexpr int kWantedPane = 193;

}  // namespace

// Rows answered false make no pane, so positions follow the page's headers, not the table's rows:
// a notes pane at header index 0 is reported as 1.
TabPage::RowPositions TabPage::AddRows(const std::vector<Tabs::PaneRow>& rows,
                                       const Tabs::View::ViewSectionFacts& facts, KvView& view,
                                       bool tabStop) {
    using Tabs::PaneRow;
    RowPositions positions;
    const std::string wanted = UiResources::LoadString(kWantedPane);
    for (const PaneRow& row : rows) {
        if (!(facts.*row.when)()) continue;
        const int index = AddShade(row.make(view), row.bitmaps, row.caption, tabStop);
        const bool named = wanted == row.name;
        // An insisting choice replaces an earlier one, so the last such row wins. If header 0
        // opened as kUnsetOrNamed and the kNamed row at header 2 matches string 193, the choice
        // moves from 0 to 2.
        if (row.opens == PaneRow::Opens::kAlways) ChooseOpen(index, true);
        if (row.opens == PaneRow::Opens::kUnsetOrNamed) ChooseOpen(index, named);
        if (row.opens == PaneRow::Opens::kNamed && named) ChooseOpen(index, true);
        if (row.role == PaneRow::Role::kNotes) positions.notes = index + 1;
        if (row.role == PaneRow::Role::kProduction) positions.production = index + 1;
    }
    return positions;
}

}  // namespace MFC_Controls
