// The main view's commands: the one table of them (Table()), through which a toolbar button, a
// view-menu entry and a key reach a command, so that the toolbar's and the menu's enabled states
// come from it and a command a button cannot run is never run from the menu or a key either;
// and which toolbar buttons can be clicked, decided by one function from what the view shows
// (the idle step runs it on each idle pass and the view's moves run it at once).
#include "ui/view/ViewCommandTable.h"

#include <algorithm>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/Document.h"
#include "book/sections/Image.h"
#include "pdf/content/page/Page.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

ViewCommandTable::ViewCommandTable(KvView& view) : view_(view), history_(view.GetHistory()) {}

const std::vector<ViewCommandTable::Command>& ViewCommandTable::Table() {
    const auto pageShown = [](ViewCommandTable& commands) { return commands.IsPageShown(); };
    static const std::vector<Command> commands = {
        {kBack, 0, [](KvView& view) { view.OnBack(); },
         [](ViewCommandTable& commands) { return commands.history_.GetCurrentIndex() > 0; }},
        {kForward, 0, [](KvView& view) { view.OnForward(); },
         [](ViewCommandTable& commands) {
             return commands.history_.GetCurrentIndex() + 1 < commands.history_.GetCount();
         }},
        {kPreviousPage, 0, [](KvView& view) { view.OnPreviousPage(); },
         [](ViewCommandTable& commands) { return commands.GetPageTurns().previous; }},
        {kNextPage, 0, [](KvView& view) { view.OnNextPage(); },
         [](ViewCommandTable& commands) { return commands.GetPageTurns().next; }},
        {kFacing, kMenuFacing, [](KvView& view) { view.OnFacing(); }, pageShown, true},
        {kFitPage, kMenuFitPage, [](KvView& view) { view.OnFitPage(); }, pageShown, true},
        {kFitWidth, kMenuFitWidth, [](KvView& view) { view.OnFitWidth(); }, pageShown, true},
        {kOptimal, kMenuOptimal, [](KvView& view) { view.OnOptimalZoom(); }, pageShown, true},
        {kZoomIn, kMenuZoomIn, [](KvView& view) { view.OnZoomIn(); },
         [](ViewCommandTable& commands) { return commands.CanZoomIn(); }, true},
        {kZoomOut, kMenuZoomOut, [](KvView& view) { view.OnZoomOut(); },
         [](ViewCommandTable& commands) { return commands.CanZoomOut(); }, true},
        {0, kMenuDeleteHighlight, [](KvView& view) { view.GetHighlighter().DeleteAt(true); },
         nullptr},
        {kPrint, 0, [](KvView& view) { view.OnPrint(); }, nullptr},
        {kPageExport, 0, [](KvView& view) { view.OnPageExport(); },
         [](ViewCommandTable& commands) { return commands.CanExportPage(); }, true},
        {kOptions, 0, [](KvView& view) { view.OnOptions(); }, nullptr},
        {kLogo, 0, [](KvView& view) { view.OnLogo(); }, nullptr},
        {kCart, 0, [](KvView& view) { view.OnCart(); }, nullptr},
        {kHelp, 0, [](KvView& view) { view.OnHelp(); }, nullptr},
        {kTitleViewButton, 0, [](KvView& view) { view.OnToggleTitleView(); }, nullptr, true},
        {kTabsPane, 0, [](KvView& view) { view.OnToggleTabsPane(); }, nullptr},
        {kClose, 0, [](KvView& view) { view.OnClose(); }, nullptr},
        {kAddNote, 0, [](KvView& view) { view.OnAddNote(); }, nullptr, true},
        {kAddHighlight, 0, [](KvView& view) { view.GetHighlighter().Toggle(); }, nullptr, true},
        {kViewMenu, 0, [](KvView& view) { view.OnViewMenu(); }, nullptr},
        {kCommentKind0, 0, [](KvView& view) { view.SetCommentKind(0); }, nullptr},
        {kCommentKind1, 0, [](KvView& view) { view.SetCommentKind(1); }, nullptr},
        {kCommentKind2, 0, [](KvView& view) { view.SetCommentKind(2); }, nullptr},
    };
    return commands;
}

const ViewCommandTable::Command* ViewCommandTable::Find(int id) {
    if (id == 0) return nullptr;
    const std::vector<Command>& commands = Table();
    const auto found = std::find_if(commands.begin(), commands.end(), [id](const Command& c) {
        return c.id == id || c.menuId == id;
    });
    return found == commands.end() ? nullptr : &*found;
}

bool ViewCommandTable::IsEnabled(int id) {
    const Command* command = Find(id);
    return command && (!command->enabled || command->enabled(*this));
}

bool ViewCommandTable::Run(int id) {
    const Command* command = Find(id);
    if (!command) return false;
    if (command->enabled && !command->enabled(*this)) return true;
    if (command->readsShownPage && !view_.GetSectionReads().ReadsShownSection()) return true;
    command->run(view_);
    return true;
}

bool ViewCommandTable::IsPageShown() const {
    const MFC_Controls::PageCtrl* current = view_.GetCurrentPageControl();
    return current && current->IsShown();
}

bool ViewCommandTable::CanZoomIn() { return IsPageShown() && history_.Live().zoom < kMaxScale; }

bool ViewCommandTable::CanZoomOut() {
    const double zoom = history_.Live().zoom;
    return IsPageShown() && (zoom == kFitWidthZoom || zoom == kOptimalZoom ||
                             zoom > view_.GetCurrentPageControl()->GetFitPageScale());
}

// Every toolbar button's enabled state, decided here alone: the page buttons and page box, the
// zoom group while the page control shows, the page export button, print and listing export,
// back and forward.
void ViewCommandTable::UpdateButtonStates() {
    UpdatePageButtons();
    for (int id : {kFacing, kFitPage, kFitWidth, kOptimal, kZoomIn, kZoomOut, kBack, kForward})
        view_.GetButton(id)->Enable(IsEnabled(id));
    view_.GetButton(kPageExport)->Enable(IsEnabled(kPageExport));
    UpdateListingButtons();
}

bool ViewCommandTable::IsCoverShown() const {
    const Kv::KvStateItem& live = history_.Live();
    if (live.pageIndex >= 0) return false;
    return live.displayKind != kShowsWebPage || coverInWebControl_;
}

// A cover leads on to the pages; on a page the buttons stop at the section's ends; a web page
// has no pages to turn.
ViewCommandTable::PageTurns ViewCommandTable::GetPageTurns() {
    PageTurns turns;
    Kv::Book* book = view_.GetCurrentBook();
    Kv::Document* document = view_.GetSectionDocument();
    if (!book || book->GetSectionCount() == 0 || !document) return turns;
    if (IsCoverShown()) {
        turns.box = turns.next = true;
    } else if (history_.Live().displayKind != kShowsWebPage) {
        Kv::Page* shown = view_.GetCurrentPageControl()->GetPage();
        const std::int32_t index = shown ? shown->GetPageIndex() : view_.GetPageIndex();
        turns.previous = index > 0;
        turns.box = true;
        turns.next = view_.NextPageIndex() < document->GetPageCount();
    }
    return turns;
}

void ViewCommandTable::UpdatePageButtons() {
    Kv::Book* book = view_.GetCurrentBook();
    if (!book || book->GetSectionCount() == 0 || !view_.GetSectionDocument()) return;
    const PageTurns turns = GetPageTurns();
    view_.GetButton(kPreviousPage)->Enable(turns.previous);
    view_.GetPageBox()->Enable(turns.box);
    view_.GetButton(kNextPage)->Enable(turns.next);
}

// A page can always be exported; a cover only when the book's cover is a PDF.
bool ViewCommandTable::CanExportPage() {
    if (IsCoverShown()) {
        Kv::Book* book = view_.GetCurrentBook();
        const std::shared_ptr<Kv::BookImages> images = book ? book->GetImages() : nullptr;
        return images && images->cover && images->cover->GetKind() == Kv::Image::kPdfCover;
    }
    return history_.Live().displayKind == kShowsPage;
}

// On the Reverse Search tab print and export act on the chosen listings; elsewhere print
// prints the page.
void ViewCommandTable::UpdateListingButtons() {
    const ViewTabs* tabs = view_.GetTabs();
    if (!tabs || tabs->KindAt(tabs->GetCurSel()) != ViewTabs::kReverseSearch) {
        view_.GetButton(kPrint)->Enable();
        return;
    }
    const bool chosen = view_.GetListings().SelectedCount() > 0;
    view_.GetListings().EnableSelectionCommands(chosen);
}
