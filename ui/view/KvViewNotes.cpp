// KvView: the open book's sticky notes (ViewNotes), the add-note command and the note panes; the
// highlighter, the page control's context menu and the deletion of the highlight notes under the
// point it was opened at.
#include <wx/menu.h>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/PageLocation.h"
#include "book/StickyNote.h"
#include "book/StickyNoteList.h"
#include "book/sections/PdfArticleRef.h"
#include "book/sections/Section.h"
#include "pdf/content/page/Page.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/view/KvView.h"

Kv::StickyNoteList* KvView::GetNotes() {
    if (!book_) return nullptr;
    return notes_.For(*book_, [this](const std::string& text) { Tell(text); });
}

// Hands the page control the notes and the place the view shows.
void KvView::UpdateNoteTarget() {
    MFC_Controls::PageCtrl::NoteTarget target;
    target.notes = GetNotes();
    const Kv::KvStateItem& live = history_.Live();
    if (Kv::Archive* catalogue = GetCurrentCatalogue())
        target.cataloguePath = catalogue->GetDisplayName();
    if (book_) {
        target.bookCode = book_->GetCode();
        target.bookYear = book_->GetYear();
    }
    target.sectionIndex = live.sectionIndex;
    target.pageIndex = live.pageIndex;
    if (section_) {
        target.sectionName = section_->GetName();
        target.sectionType = section_->GetSectionType();
        target.articleTitleAt = [section = section_](const Kv::PageLocation& place) {
            return PdfArticleRef(section->GetArticleAt(place, false)).GetTitle();
        };
    }
    target.notesChanged = [this] { RefreshNotePanes(); };
    target.tell = [this](const std::string& text) { Tell(text); };
    current_->SetNoteTarget(std::move(target));
}

void KvView::OnAddNote() {
    current_->AddStickyNote();
    current_->SetFocus();
}

void KvView::RefreshNotePanes() {
    if (tabs_) tabs_->RefreshNotes();
}

namespace {

constexpr int kHighlightsSwitch = 351;

// The highlight notes of the shown page and, on a spread, of its right page.
std::vector<std::shared_ptr<Kv::StickyNote>> HighlightsShown(Kv::StickyNoteList& notes,
                                                             std::int32_t section,
                                                             Kv::Page& shown) {
    const std::int32_t left = shown.GetPageIndex();
    std::vector<std::shared_ptr<Kv::StickyNote>> found = notes.GetNotesAt(section, left);
    if (shown.IsDoubleTruck()) {
        for (const auto& note : notes.GetNotesAt(section, left + 1)) found.push_back(note);
    }
    std::erase_if(found, [](const std::shared_ptr<Kv::StickyNote>& note) {
        return note->GetKind() != Kv::StickyNote::kHighlight ||
               note->GetLocation().GetRectangles().empty();
    });
    return found;
}

}  // namespace

bool KvView::IsHighlightUnderRightClick() {
    return UiResources::LoadString(kHighlightsSwitch) == "YES" && DeleteHighlightAt(false);
}

void KvView::OnPageContextMenu(const wxPoint& point) {
    if (!current_) return;
    if (highlightMode_) OnAddHighlight();
    rightClick_ = point;
    std::unique_ptr<wxMenu> menu = MakeViewMenu();
    const int chosen = current_->GetPopupMenuSelectionFromUser(*menu, point);
    if (chosen != wxID_NONE) RunCommand(chosen + kMenuIdBase);
    // The point belongs to this menu only: the toolbar's menu must not offer to delete a
    // highlight the user is not pointing at.
    rightClick_.reset();
}

bool KvView::DeleteHighlightAt(bool remove) {
    Kv::StickyNoteList* notes = GetNotes();
    Kv::Page* shown = current_ ? current_->GetPage() : nullptr;
    if (!rightClick_ || !notes || !shown) return false;
    const v5r::Point click{static_cast<double>(rightClick_->x),
                           static_cast<double>(rightClick_->y)};
    const std::int32_t left = shown->GetPageIndex();
    bool found = false;
    for (const auto& note : HighlightsShown(*notes, history_.Live().sectionIndex, *shown)) {
        v5r::Rect rect = note->GetLocation().GetRectangles().front();
        v5r::Point start = rect.TopLeft();
        v5r::Point end = rect.BottomRight();
        if (shown->IsDoubleTruck() && note->GetLocation().GetPageIndex() == left + 1) {
            start = current_->RightPageToSpreadPoint(start.x, start.y);
            end = current_->RightPageToSpreadPoint(end.x, end.y);
            rect = current_->RightPageToSpreadRect(rect);
        }
        if (!current_->IsOnWordsInRect(current_->PageToDevicePoint(start),
                                       current_->PageToDevicePoint(end), click)) {
            continue;
        }
        if (!remove) return true;
        found = true;
        notes->Remove(note);
        current_->InvalidateSearchHitsInRect(rect);
    }
    if (!found) return false;
    current_->SaveNotes();
    current_->ShowNoteHighlights();
    RefreshNotePanes();
    return true;
}
