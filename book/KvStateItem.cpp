/*
 * Turns a history entry back into a catalogue, book and section. Resolve works down those three
 * levels and stops at the first that fails, leaving its message in the target, which is what Found
 * tests. The entry itself is not changed, so a book that moved is searched for again on the next
 * call.
 */
#include "book/KvStateItem.h"

#include "book/Archive.h"
#include "book/Book.h"

namespace Kv {

namespace {

Book* FindBookByFolder(Archive& catalogue, const std::string& folder) {
    for (std::size_t i = 0; i < catalogue.GetBookCount(); ++i) {
        Book* book = catalogue.GetBook(i);
        // The first book with the folder wins.
        if (book && book->GetFolder() == folder) return book;
    }
    return nullptr;
}

Book* FindBook(Archive& catalogue, std::int32_t index, const std::string& folder) {
    if (index >= 0 && static_cast<std::size_t>(index) < catalogue.GetBookCount()) {
        Book* book = catalogue.GetBook(static_cast<std::size_t>(index));
        // The index counts only if the folder agrees. For a book that moved from 4 to 3, slot 4
        // holds another folder or nothing, and the folder search finds it at 3. Without a
        // remembered folder the index alone decides.
        if (book && (folder.empty() || book->GetFolder() == folder)) return book;
    }
    return folder.empty() ? nullptr : FindBookByFolder(catalogue, folder);
}

}  // namespace

void KvStateItem::Reset(KvStateItem& item) {
    item = KvStateItem();
    item.displayKind = 1;
    item.zoom = -4.0;
}

void KvStateItem::SetCatalogue(std::shared_ptr<Archive> held) {
    held_ = std::move(held);
    // The plain pointer must follow the held one, since Resolve reads the pointer and held_ keeps
    // it alive.
    catalogue = held_.get();
}

void KvStateItem::SetBook(std::int32_t index, const Book& book) {
    bookIndex = index;
    bookFolder_ = book.GetFolder();
}

KvStateItem::Target KvStateItem::Resolve(Archive* fallback) const {
    Target target;
    target.catalogue = catalogue ? catalogue : fallback;
    if (!target.catalogue) {
        target.message = "No catalogue is open.";
        return target;
    }
    target.book = FindBook(*target.catalogue, bookIndex, bookFolder_);
    if (!target.book) {
        target.message = "The book is no longer in the catalogue.";
        return target;
    }
    // The sign is tested first, as the cast would turn -1 into a huge index.
    if (sectionIndex < 0 ||
        static_cast<std::size_t>(sectionIndex) >= target.book->GetSectionCount()) {
        target.message = "The section is no longer in the book.";
        return target;
    }
    target.section = target.book->GetSection(static_cast<std::size_t>(sectionIndex));
    if (!target.section) target.message = "The section is no longer in the book.";
    return target;
}

}  // namespace Kv
