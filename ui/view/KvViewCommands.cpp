// KvView: its commands run through their table (ViewCommandTable), and the view menu of the
// toolbar and of the page control.
#include <wx/menu.h>

#include "book/sections/Document.h"
#include "book/sections/Section.h"
#include "support/core/Ascii.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

// Routes button events and view menu choices to commands_, and builds the menu from the live zoom,
// the book type and the section. MakeViewMenu decides which entries appear, then asks commands_
// which are enabled; OnViewMenu shows the result and runs the choice through RunCommand.
constexpr int kOptimalSwitch = 301;
// Menu items carry the command id less kMenuIdBase; OnViewMenu adds the base back, so the two must
// change together.
int ItemId(int command) { return command - KvView::kMenuIdBase; }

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
    // Only "NO", in any letter case, switches the entry off; other text leaves it to the book type
    // and document tests.
    const bool optimal = v5r::AsciiUpperCopy(UiResources::LoadString(kOptimalSwitch)) != "NO" &&
                         type != "catalog" &&
                         type != "textbook" && !pageDescription;
    // Without a section, facing pages are offered.
    const bool facing = !pageDescription && (!section_ || section_->IsFacingPagesAllowed());
    auto menu = std::make_unique<wxMenu>();
    if (highlighter_.IsUnderRightClick()) {
        menu->Append(ItemId(kMenuDeleteHighlight), wxS("Delete Highlight"));
        menu->AppendSeparator();
    }
    if (facing) {
        menu->AppendCheckItem(ItemId(kMenuFacing), wxS("Facing"))
            ->Check(history_.Live().facingPages == 1);
        menu->AppendSeparator();
    }
    if (!pageDescription) {
        // The check marks come from the live zoom, so a zoom equal to none of the fit values
        // leaves them all clear.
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
        // Entries left out above must be skipped, since wxMenu::Enable expects an existing item.
        if (menu->FindItem(ItemId(id))) menu->Enable(ItemId(id), commands_.IsEnabled(id));
    }
    return menu;
}

void KvView::OnViewMenu() {
    wxWindow* button = GetButton(kViewMenu);
    if (!button) return;
    std::unique_ptr<wxMenu> menu = MakeViewMenu();
    // The button stays disabled while the popup call blocks, and is enabled again before the
    // command runs.
    button->Disable();
    const wxRect place = button->GetRect();
    const int chosen = GetPopupMenuSelectionFromUser(*menu, place.GetBottomLeft());
    button->Enable();
    // The popup returns the chosen id instead of sending a menu event, so the command is run here;
    // wxID_NONE means the menu was dismissed.
    if (chosen != wxID_NONE) RunCommand(chosen + kMenuIdBase);
}
