// KvView: the open book's sticky notes, the add-note command and the note panes.
#include <filesystem>
#include <system_error>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/StickyNoteList.h"
#include "book/sections/PdfArticleRef.h"
#include "book/sections/Section.h"
#include "platform/shell/UserFolders.h"
#include "ui/app/KvView.h"
#include "ui/controls/PageCtrl.h"
#include "ui/controls/UiResources.h"

namespace {

constexpr int kNotesSwitch = 303;
constexpr int kHighlightsSwitch = 351;
constexpr const char* kNotesFolder = "KvStickyNotes";

// Either switch is enough to turn notes on. The comparison is exact, so "yes" in lower case does
// not count.
bool NotesOn() {
    return UiResources::LoadString(kNotesSwitch) == "YES" ||
           UiResources::LoadString(kHighlightsSwitch) == "YES";
}

}  // namespace

// Loads the notes on first use and keeps them until a different book is open; null means no open
// book or notes switched off. The view owns the list, and making one for another book destroys the
// previous one, so a returned pointer must not be kept across a change of book.
Kv::StickyNoteList* KvView::GetNotes() {
    if (!book_ || !NotesOn()) return nullptr;
    if (notes_ && notesBook_ == book_) return notes_.get();
    const std::filesystem::path folder = platform::shell::DocumentsFolder() / kNotesFolder;
    std::error_code error;
    // This overload reports failure through the code instead of throwing, and an existing folder
    // is not an error.
    std::filesystem::create_directories(folder, error);
    notes_ = std::make_unique<Kv::StickyNoteList>(folder.string(), book_->GetCode(),
                                                  book_->GetYear());
    // Recorded before any message is shown, so a call arriving meanwhile finds this list and does
    // not load it again.
    notesBook_ = book_;
    notes_->Load();
    if (!notes_->GetLoadReport().empty()) Tell(notes_->GetLoadReport());
    return notes_.get();
}

void KvView::UpdateNoteTarget() {
    MFC_Controls::PageCtrl::NoteTarget target;
    target.notes = GetNotes();
    const Kv::KvStateItem& live = history_.Live();
    if (Kv::Archive* catalogue = GetCurrentCatalogue()) target.cataloguePath = catalogue->GetDisplayName();
    if (book_) {
        target.bookCode = book_->GetCode();
        target.bookYear = book_->GetYear();
    }
    target.sectionIndex = live.sectionIndex;
    target.pageIndex = live.pageIndex;
    if (section_) {
        target.sectionName = section_->GetName();
        target.sectionType = section_->GetSectionType();
        // The section is captured by value, so titles come from the section current at this
        // moment; after a change of section the target must be set again.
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
    // Puts the keyboard back on the page once the note command returns.
    current_->SetFocus();
}

void KvView::RefreshNotePanes() {
    if (tabs_) tabs_->RefreshNotes();
}
