// KvView: the one table of the view's commands. A toolbar button, a view-menu entry and a key
// reach a command through it, and the toolbar's and the menu's enabled states come from it, so
// a command a button cannot run is never run from the menu or a key either.
#include <algorithm>

#include "ui/controls/page/PdfCtrl.h"
#include "ui/view/KvView.h"

// Builds a shared list that pairs a command's button id and menu id with an action and an optional
// enabled test. FindCommand looks an entry up by either id, and both IsCommandEnabled and
// RunCommand go through it, so the test that greys a button also guards the action. The entries
// take the view as an argument and store none, so one list, built on the first call, serves all
// views. A null test means always enabled, and a 0 id means the command has no button or no menu
// entry.
const std::vector<KvView::Command>& KvView::Commands() {
    const auto pageShown = [](KvView& view) { return view.IsPageShown(); };
    static const std::vector<Command> commands = {
        {kBack, 0, [](KvView& view) { view.OnBack(); },
         [](KvView& view) { return view.history_.GetCurrentIndex() > 0; }},
        {kForward, 0, [](KvView& view) { view.OnForward(); },
         [](KvView& view) {
             // With three history items, index 1 gives 2 < 3 and can go forward; index 2 gives 3 <
             // 3 and cannot.
             return view.history_.GetCurrentIndex() + 1 < view.history_.GetCount();
         }},
        {kPreviousPage, 0, [](KvView& view) { view.OnPreviousPage(); },
         [](KvView& view) { return view.GetPageTurns().previous; }},
        {kNextPage, 0, [](KvView& view) { view.OnNextPage(); },
         [](KvView& view) { return view.GetPageTurns().next; }},
        {kFacing, kMenuFacing, [](KvView& view) { view.OnFacing(); }, pageShown},
        {kFitPage, kMenuFitPage, [](KvView& view) { view.OnFitPage(); }, pageShown},
        {kFitWidth, kMenuFitWidth, [](KvView& view) { view.OnFitWidth(); }, pageShown},
        {kOptimal, kMenuOptimal, [](KvView& view) { view.OnOptimalZoom(); }, pageShown},
        {kZoomIn, kMenuZoomIn, [](KvView& view) { view.OnZoomIn(); },
         [](KvView& view) { return view.CanZoomIn(); }},
        {kZoomOut, kMenuZoomOut, [](KvView& view) { view.OnZoomOut(); },
         [](KvView& view) { return view.CanZoomOut(); }},
        {0, kMenuDeleteHighlight, [](KvView& view) { view.DeleteHighlightAt(true); }, nullptr},
        {kPrint, 0, [](KvView& view) { view.OnPrint(); }, nullptr},
        {kPageExport, 0, [](KvView& view) { view.OnPageExport(); },
         [](KvView& view) { return view.CanExportPage(); }},
        {kOptions, 0, [](KvView& view) { view.OnOptions(); }, nullptr},
        {kLogo, 0, [](KvView& view) { view.OnLogo(); }, nullptr},
        {kCart, 0, [](KvView& view) { view.OnCart(); }, nullptr},
        {kHelp, 0, [](KvView& view) { view.OnHelp(); }, nullptr},
        {kTitleViewButton, 0, [](KvView& view) { view.OnToggleTitleView(); }, nullptr},
        {kTabsPane, 0, [](KvView& view) { view.OnToggleTabsPane(); }, nullptr},
        {kClose, 0, [](KvView& view) { view.OnClose(); }, nullptr},
        {kAddNote, 0, [](KvView& view) { view.OnAddNote(); }, nullptr},
        {kAddHighlight, 0, [](KvView& view) { view.OnAddHighlight(); }, nullptr},
        {kViewMenu, 0, [](KvView& view) { view.OnViewMenu(); }, nullptr},
        {kCommentKind0, 0, [](KvView& view) { view.SetCommentKind(0); }, nullptr},
        {kCommentKind1, 0, [](KvView& view) { view.SetCommentKind(1); }, nullptr},
        {kCommentKind2, 0, [](KvView& view) { view.SetCommentKind(2); }, nullptr},
    };
    return commands;
}

const KvView::Command* KvView::FindCommand(int id) {
    // 0 fills the empty id columns, so without this check it would match the first entry, kBack,
    // through its menu id.
    if (id == 0) return nullptr;
    const std::vector<Command>& commands = Commands();
    const auto found = std::find_if(commands.begin(), commands.end(), [id](const Command& c) {
        // The first match wins, so an id must not appear in two entries, in either column.
        return c.id == id || c.menuId == id;
    });
    // The pointer stays valid because the list is static and const.
    return found == commands.end() ? nullptr : &*found;
}

// An id without an entry counts as disabled.
bool KvView::IsCommandEnabled(int id) {
    const Command* command = FindCommand(id);
    return command && (!command->enabled || command->enabled(*this));
}

// Returns whether the id belongs to a command, not whether the command ran: a disabled one still
// returns true, so OnButton does not pass its event on.
bool KvView::RunCommand(int id) {
    const Command* command = FindCommand(id);
    if (!command) return false;
    if (!command->enabled || command->enabled(*this)) command->run(*this);
    return true;
}

void KvView::OnButton(wxCommandEvent& event) {
    // Skip lets other handlers see an event whose id is not in the table.
    if (!RunCommand(event.GetId())) event.Skip();
}

bool KvView::IsPageShown() const { return current_ && current_->IsShown(); }

// The comparison is strict, so zooming in stops at kMaxScale itself.
bool KvView::CanZoomIn() { return IsPageShown() && history_.Live().zoom < kMaxScale; }

bool KvView::CanZoomOut() {
    const double zoom = history_.Live().zoom;
    // IsPageShown comes first because it also guards current_ against null. Fit width and optimal
    // are matched by equality, so they allow zooming out without being compared with the fit-page
    // scale.
    return IsPageShown() &&
           (zoom == kFitWidthZoom || zoom == kOptimalZoom || zoom > current_->GetFitPageScale());
}
