/*
 * Switches the highlighter pen on and off and finds or deletes the highlights under a right click.
 * OpenContextMenu keeps the clicked point in rightClick_ while its menu is built, shown and
 * obeyed; DeleteAt tests that point against the highlights of the shown page or spread, either as
 * a mere question or to remove them. Without a stored point DeleteAt finds nothing.
 */
#include "ui/view/ViewHighlighter.h"

#include <wx/menu.h>

#include <array>

#include "book/StickyNote.h"
#include "book/StickyNoteList.h"
#include "pdf/content/page/Page.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

constexpr int kHighlightsSwitch = 351;
constexpr int kNoHighlightsHere = 354;

// The looks of a button: normal, hover, pressed, disabled (0 for none).
using Look = std::array<int, 4>;
constexpr Look kHighlighterPressed = {540, 541, 541, 0};
constexpr Look kHighlighterReleased = {542, 540, 539, 0};

void SetLook(MFC_Controls::SkinButtonCtrl* button, const Look& look) {
    if (!button) return;
    // The look lists hover before pressed, while the pressed picture is passed first here, so the
    // middle two entries change places: the released look goes in as 542, 539, 540, 0.
    button->SetBitmaps(look[0], look[2], look[1], look[3], 0, 0, 0, false, 0, false);
    button->Refresh();
    button->Update();
}

// The highlight notes of the shown page and, on a spread, of its right page.
std::vector<std::shared_ptr<Kv::StickyNote>> HighlightsShown(Kv::StickyNoteList& notes,
                                                             std::int32_t section,
                                                             Kv::Page& shown) {
    const std::int32_t left = shown.GetPageIndex();
    std::vector<std::shared_ptr<Kv::StickyNote>> found = notes.GetNotesAt(section, left);
    if (shown.IsDoubleTruck()) {
        for (const auto& note : notes.GetNotesAt(section, left + 1)) found.push_back(note);
    }
    // Dropping notes without rectangles also lets DeleteAt call front() on the rectangles of each
    // note it gets.
    std::erase_if(found, [](const std::shared_ptr<Kv::StickyNote>& note) {
        return note->GetKind() != Kv::StickyNote::kHighlight ||
               note->GetLocation().GetRectangles().empty();
    });
    return found;
}

}  // namespace

void ViewHighlighter::Toggle() {
    MFC_Controls::PageCtrl* current = view_.GetCurrentPageControl();
    // A negative index means that no page is shown, so the pen keeps its state and the user is
    // told.
    if (view_.GetHistory().Live().pageIndex < 0) {
        view_.Tell(UiResources::LoadString(kNoHighlightsHere));
        if (current) current->SetFocus();
        return;
    }
    on_ = !on_;
    view_.GetPageControl()->SetHighlighter(on_);
    SetLook(view_.GetButton(kAddHighlight), on_ ? kHighlighterPressed : kHighlighterReleased);
    if (!on_ && current) current->SetFocus();
}

bool ViewHighlighter::IsUnderRightClick() {
    // DeleteAt(false) only asks, and changes no note.
    return UiResources::LoadString(kHighlightsSwitch) == "YES" && DeleteAt(false);
}

void ViewHighlighter::OpenContextMenu(const wxPoint& point) {
    MFC_Controls::PageCtrl* current = view_.GetCurrentPageControl();
    if (!current) return;
    if (on_) Toggle();
    // Set before the menu is made and kept until the chosen command returns, since the delete
    // command calls DeleteAt, which reads it.
    rightClick_ = point;
    std::unique_ptr<wxMenu> menu = view_.MakeViewMenu();
    const int chosen = current->GetPopupMenuSelectionFromUser(*menu, point);
    if (chosen != wxID_NONE) view_.RunCommand(chosen + kMenuIdBase);
    // The point belongs to this menu only: the toolbar's menu must not offer to delete a
    // highlight the user is not pointing at.
    rightClick_.reset();
}

bool ViewHighlighter::DeleteAt(bool remove) {
    Kv::StickyNoteList* notes = view_.GetNotes();
    MFC_Controls::PageCtrl* current = view_.GetCurrentPageControl();
    Kv::Page* shown = current ? current->GetPage() : nullptr;
    if (!rightClick_ || !notes || !shown) return false;
    const v5r::Point click{static_cast<double>(rightClick_->x),
                           static_cast<double>(rightClick_->y)};
    const std::int32_t left = shown->GetPageIndex();
    bool found = false;
    // The loop runs over a separate list that shares ownership of the notes, so removing one from
    // the book's notes disturbs neither the iteration nor the note in hand.
    for (const auto& note :
         HighlightsShown(*notes, view_.GetHistory().Live().sectionIndex, *shown)) {
        // Only the first rectangle is tested, from its top left to its bottom right corner.
        v5r::Rect rect = note->GetLocation().GetRectangles().front();
        v5r::Point start = rect.TopLeft();
        v5r::Point end = rect.BottomRight();
        // A right page's note has coordinates of its own page: with page 4 on the left, a note on
        // page 5 is moved into the spread's coordinates before it is compared with the click.
        if (shown->IsDoubleTruck() && note->GetLocation().GetPageIndex() == left + 1) {
            start = current->RightPageToSpreadPoint(start.x, start.y);
            end = current->RightPageToSpreadPoint(end.x, end.y);
            rect = current->RightPageToSpreadRect(rect);
        }
        if (!current->IsOnWordsInRect(current->PageToDevicePoint(start),
                                      current->PageToDevicePoint(end), click)) {
            continue;
        }
        // A question ends at the first hit, whereas a removal goes on and takes every highlight
        // under the point.
        if (!remove) return true;
        found = true;
        notes->Remove(note);
        current->InvalidateSearchHitsInRect(rect);
    }
    if (!found) return false;
    // Saving and redrawing happen once, after all removals.
    current->SaveNotes();
    current->ShowNoteHighlights();
    view_.RefreshNotePanes();
    return true;
}
