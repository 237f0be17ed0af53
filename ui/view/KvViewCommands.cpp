// KvView: its commands. The one table of them (Commands()): a toolbar button, a view-menu entry
// and a key reach a command through it, and the toolbar's and the menu's enabled states come from
// it, so a command a button cannot run is never run from the menu or a key either. Then which
// toolbar buttons can be clicked, decided by one function from what the view shows (the idle step
// runs it on each idle pass and the view's moves run it at once), and the view menu of the
// toolbar and of the page control.
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <array>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/Document.h"
#include "book/sections/Image.h"
#include "book/sections/Section.h"
#include "pdf/content/page/Page.h"
#include "support/core/Ascii.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/lists/ReverseListCtrl.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

const std::vector<KvView::Command>& KvView::Commands() {
    const auto pageShown = [](KvView& view) { return view.IsPageShown(); };
    static const std::vector<Command> commands = {
        {kBack, 0, [](KvView& view) { view.OnBack(); },
         [](KvView& view) { return view.history_.GetCurrentIndex() > 0; }},
        {kForward, 0, [](KvView& view) { view.OnForward(); },
         [](KvView& view) {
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
    if (id == 0) return nullptr;
    const std::vector<Command>& commands = Commands();
    const auto found = std::find_if(commands.begin(), commands.end(), [id](const Command& c) {
        return c.id == id || c.menuId == id;
    });
    return found == commands.end() ? nullptr : &*found;
}

bool KvView::IsCommandEnabled(int id) {
    const Command* command = FindCommand(id);
    return command && (!command->enabled || command->enabled(*this));
}

bool KvView::RunCommand(int id) {
    const Command* command = FindCommand(id);
    if (!command) return false;
    if (!command->enabled || command->enabled(*this)) command->run(*this);
    return true;
}

void KvView::OnButton(wxCommandEvent& event) {
    if (!RunCommand(event.GetId())) event.Skip();
}

bool KvView::IsPageShown() const { return current_ && current_->IsShown(); }

bool KvView::CanZoomIn() { return IsPageShown() && history_.Live().zoom < kMaxScale; }

bool KvView::CanZoomOut() {
    const double zoom = history_.Live().zoom;
    return IsPageShown() &&
           (zoom == kFitWidthZoom || zoom == kOptimalZoom || zoom > current_->GetFitPageScale());
}

// Every toolbar button's enabled state, decided here alone: the page buttons and page box, the
// zoom group while the page control shows, the page export button, print and listing export,
// back and forward.
void KvView::UpdateButtonStates() {
    UpdatePageButtons();
    for (int id : {kFacing, kFitPage, kFitWidth, kOptimal, kZoomIn, kZoomOut, kBack, kForward})
        GetButton(id)->Enable(IsCommandEnabled(id));
    UpdatePageExportButton();
    UpdateListingButtons();
}

bool KvView::IsCoverShown() {
    const Kv::KvStateItem& live = history_.Live();
    if (live.pageIndex >= 0) return false;
    return live.displayKind != kShowsWebPage || coverInWebControl_;
}

// A cover leads on to the pages; on a page the buttons stop at the section's ends; a web page
// has no pages to turn.
KvView::PageTurns KvView::GetPageTurns() {
    PageTurns turns;
    if (!book_ || book_->GetSectionCount() == 0 || !sectionDocument_) return turns;
    if (IsCoverShown()) {
        turns.box = turns.next = true;
    } else if (history_.Live().displayKind != kShowsWebPage) {
        Kv::Page* shown = current_->GetPage();
        const std::int32_t index = shown ? shown->GetPageIndex() : shownPage_;
        turns.previous = index > 0;
        turns.box = true;
        turns.next = NextPageIndex() < sectionDocument_->GetPageCount();
    }
    return turns;
}

void KvView::UpdatePageButtons() {
    if (!book_ || book_->GetSectionCount() == 0 || !sectionDocument_) return;
    const PageTurns turns = GetPageTurns();
    GetButton(kPreviousPage)->Enable(turns.previous);
    pageBox_->Enable(turns.box);
    GetButton(kNextPage)->Enable(turns.next);
}

// A page can always be exported; a cover only when the book's cover is a PDF.
bool KvView::CanExportPage() {
    if (IsCoverShown()) {
        const std::shared_ptr<Kv::BookImages> images = book_ ? book_->GetImages() : nullptr;
        return images && images->cover && images->cover->GetKind() == Kv::Image::kPdfCover;
    }
    return history_.Live().displayKind == kShowsPage;
}

void KvView::UpdatePageExportButton() {
    GetButton(kPageExport)->Enable(IsCommandEnabled(kPageExport));
}

// On the Reverse Search tab print and export act on the chosen listings; elsewhere print
// prints the page.
void KvView::UpdateListingButtons() {
    const bool reverseSearch =
        tabs_ && tabs_->KindAt(tabs_->GetCurSel()) == ViewTabs::kReverseSearch;
    if (!reverseSearch || !listings_) {
        GetButton(kPrint)->Enable();
        return;
    }
    const bool chosen = listings_->SelectedCount() > 0;
    EnableReversePaneControlA(chosen);
    EnableReversePaneControlB(chosen);
}

namespace {

constexpr int kOptimalSwitch = 301;
constexpr int kNoHighlightsHere = 354;

// The looks of a button: normal, hover, pressed, disabled (0 for none).
using Look = std::array<int, 4>;
constexpr Look kHighlighterPressed = {540, 541, 541, 0};
constexpr Look kHighlighterReleased = {542, 540, 539, 0};
int ItemId(int command) { return command - KvView::kMenuIdBase; }

void SetLook(MFC_Controls::SkinButtonCtrl* button, const Look& look) {
    if (!button) return;
    button->SetBitmaps(look[0], look[2], look[1], look[3], 0, 0, 0, false, 0, false);
    button->Refresh();
    button->Update();
}

}  // namespace

std::unique_ptr<wxMenu> KvView::MakeViewMenu() {
    const double zoom = history_.Live().zoom;
    std::string type = app_.GetBookTypeText();
    v5r::ToAsciiLower(type);
    const bool pageDescription = sectionDocument_ && sectionDocument_->IsPageDescription();
    const bool optimal = UiResources::LoadString(kOptimalSwitch) != "NO" && type != "catalog" &&
                         type != "textbook" && !pageDescription;
    const bool facing = !pageDescription && (!section_ || section_->IsFacingPagesAllowed());
    auto menu = std::make_unique<wxMenu>();
    if (IsHighlightUnderRightClick()) {
        menu->Append(ItemId(kMenuDeleteHighlight), wxS("Delete Highlight"));
        menu->AppendSeparator();
    }
    if (facing) {
        menu->AppendCheckItem(ItemId(kMenuFacing), wxS("Facing"))
            ->Check(history_.Live().facingPages == 1);
        menu->AppendSeparator();
    }
    if (!pageDescription) {
        menu->AppendCheckItem(ItemId(kMenuFitPage), wxS("Fit Page"))->Check(zoom == kFitPageZoom);
        menu->AppendCheckItem(ItemId(kMenuFitWidth), wxS("Fit Width"))
            ->Check(zoom == kFitWidthZoom);
    }
    if (optimal)
        menu->AppendCheckItem(ItemId(kMenuOptimal), wxS("Optimal"))->Check(zoom == kOptimalZoom);
    if (!pageDescription) menu->AppendSeparator();
    menu->Append(ItemId(kMenuZoomIn), wxS("Zoom In"));
    menu->Append(ItemId(kMenuZoomOut), wxS("Zoom Out"));
    for (const int id :
         {kMenuFacing, kMenuFitPage, kMenuFitWidth, kMenuOptimal, kMenuZoomIn, kMenuZoomOut}) {
        if (menu->FindItem(ItemId(id))) menu->Enable(ItemId(id), IsCommandEnabled(id));
    }
    return menu;
}

void KvView::OnViewMenu() {
    wxWindow* button = GetButton(kViewMenu);
    if (!button) return;
    std::unique_ptr<wxMenu> menu = MakeViewMenu();
    button->Disable();
    const wxRect place = button->GetRect();
    const int chosen = GetPopupMenuSelectionFromUser(*menu, place.GetBottomLeft());
    button->Enable();
    if (chosen != wxID_NONE) RunCommand(chosen + kMenuIdBase);
}

void KvView::OnAddHighlight() {
    if (history_.Live().pageIndex < 0) {
        Tell(UiResources::LoadString(kNoHighlightsHere));
        if (current_) current_->SetFocus();
        return;
    }
    highlightMode_ = !highlightMode_;
    pdf_->SetHighlighter(highlightMode_);
    SetLook(GetButton(kAddHighlight), highlightMode_ ? kHighlighterPressed : kHighlighterReleased);
    if (!highlightMode_ && current_) current_->SetFocus();
}
