/*
 * Keeps one book's note list at a time, matched by the book's address, so asking for another book
 * destroys the list handed out before.
 */
#include "ui/view/ViewNotes.h"

#include <filesystem>
#include <system_error>

#include "book/Book.h"
#include "book/StickyNoteList.h"
#include "platform/shell/UserFolders.h"
#include "ui/controls/UiResources.h"

namespace {

constexpr int kNotesSwitch = 303;
constexpr int kHighlightsSwitch = 351;
constexpr const char* kNotesFolder = "KvStickyNotes";

bool NotesOn() {
    return UiResources::LoadString(kNotesSwitch) == "YES" ||
           UiResources::LoadString(kHighlightsSwitch) == "YES";
}

}  // namespace

ViewNotes::ViewNotes() = default;

ViewNotes::~ViewNotes() = default;

Kv::StickyNoteList* ViewNotes::For(Kv::Book& book,
                                   const std::function<void(const std::string&)>& tell) {
    // Tested before the held list, so that list is not handed out while both switches are off, yet
    // it stays in memory.
    if (!NotesOn()) return nullptr;
    if (notes_ && book_ == &book) return notes_.get();
    const std::filesystem::path folder = platform::shell::DocumentsFolder() / kNotesFolder;
    std::error_code error;
    // With the error_code a folder that cannot be made does not throw, and loading goes on.
    std::filesystem::create_directories(folder, error);
    notes_ = std::make_unique<Kv::StickyNoteList>(folder.string(), book.GetCode(), book.GetYear());
    book_ = &book;
    notes_->Load();
    if (!notes_->GetLoadReport().empty()) tell(notes_->GetLoadReport());
    return notes_.get();
}
