// KvView: the open book's sticky notes (ViewNotes), the add-note command and the note panes.
#include <wx/menu.h>

#include <optional>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/PageLocation.h"
#include "book/StickyNote.h"
#include "book/StickyNoteList.h"
#include "book/sections/PdfArticleRef.h"
#include "book/sections/Section.h"
#include "pdf/content/page/Page.h"
#include "support/core/FileFault.h"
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
        // A section's file that cannot be read is told, and the note is not placed.
        target.articleTitleAt = [this, section = section_](
                                    const Kv::PageLocation& place) -> std::optional<std::string> {
            try {
                return PdfArticleRef(section->GetArticleAt(place, false)).GetTitle();
            } catch (const v5r::FileFault& fault) {
                Tell(fault.what());
                return std::nullopt;
            }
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
