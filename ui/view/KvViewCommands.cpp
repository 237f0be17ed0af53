// KvView: its commands run through their table (ViewCommands), the view menu of the toolbar and
// of the page control, and the highlighter.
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

bool KvView::RunCommand(int id) { return commands_.Run(id); }

void KvView::OnButton(wxCommandEvent& event) {
    if (!commands_.Run(event.GetId())) event.Skip();
}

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
        if (menu->FindItem(ItemId(id))) menu->Enable(ItemId(id), commands_.IsEnabled(id));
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
